// Feeds the module what comes from outside it: settings streams, on their own and in use, the blocks of control codes,
// EEPROM images, and the values and texts of an external calibration. The first byte of an input chooses which, the
// rest is the material. Any crash, leak, bus violation or resource left in the pool ends the run.
//
// `ziderav_fuzz -write_seeds=DIRECTORY` writes one input of each kind to start from, as long as what it stands for: a
// whole EEPROM image, a whole settings stream, every command of a supervisor with its blocks. The fuzzer can then
// change any byte of them from the first run on. They are made from the module and the simulated boards as they are
// now, so that they never fall behind a settings class or an image that changes.

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <random>
#include <string_view>

#include "calibration/ziderav.h"
#include "core/controlCodes.h"
#include "core/module.h"
#include "core/names.h"
#include "fuzz/narrowComparisons.h"
#include "host/installation.h"
#include "platform/broker/byteStreams.h"
#include "platform/calibration/iCalibrationManager.h"
#include "platform/framework/controlBlocks.h"
#include "platform/framework/tResourcePool.h"
#include "platform/os/iDeviceTree.h"
#include "platform/os/packageEventLog.h"
#include "platform/os/tClock.h"
#include "settings/tAIDividerLarxPrimitiveSettings.h"
#include "settings/tAIEventGeneratorPrimitiveSettings.h"
#include "settings/tAODividerLarxPrimitiveSettings.h"
#include "settings/tDDSQenAPrimitiveSettings.h"
#include "sim/tBoard.h"
#include "tests/support/tEveryPrimitive.h"

// libFuzzer's own changes, for a custom mutator to call.
extern "C" std::size_t LLVMFuzzerMutate(u8* data, std::size_t size, std::size_t maxSize);

namespace nKTVIBR100 {
namespace {

using nKTWUL100::tFixedSizeControlParameterBlock;
using nKTWUL100::tPrimitiveSettings;

constexpr std::array kSettingsClasses{"tADCConfigLarx",
                                      "tADCConfigQenA",
                                      "tAIAOTimingArbitratorLarx",
                                      "tAIChannelConfigLarx",
                                      "tAIChannelConfigQenA",
                                      "tAIController",
                                      "tAIDecimationFilter",
                                      "tAIDividerLarx",
                                      "tAIEventGenerator",
                                      "tAOChannelConfigLarx",
                                      "tAOController",
                                      "tAODividerLarx",
                                      "tAOEventGenerator",
                                      "tAOInterpolationFilterLarA",
                                      "tAnalogHWTriggerLarx",
                                      "tAnalogHWTriggerQenA",
                                      "tDACConfigLarA",
                                      "tDDSLarx",
                                      "tDDSQenA",
                                      "tEEPROMLarx",
                                      "tEEPROMQenx",
                                      "tFPGAUpdatorLarx",
                                      "tFPGAUpdatorQenx",
                                      "tOverloadLarx",
                                      "tOverloadQenA"};

// What the first byte of an input chooses, modulo their count.
enum tKind : u8 {
  kSettingsStream,       // then the class, then the stream
  kControlCodes,         // then the model, then the requests
  kEEPROMImage,          // then the model, 1 to mend the checksum, then the image from its first byte
  kChangedSettings,      // then the model, the primitive, then the change
  kExternalCalibration,  // then the model, the input voltage, then the steps
  kKindCount
};

// How many bytes of an input choose what it tests, by its kind: the kind itself and the choices that follow it.
constexpr std::array<std::size_t, kKindCount> kHeadLengths{2, 2, 3, 3, 2};

// A block length of this or more stands for no block at all.
constexpr u8 kNoBlock = 0xF0;

// Inputs may be as long as the fuzzer's limit; so many requests, or steps of a calibration, run well within the time
// that an input may take, so that running out of it means a hang.
constexpr int kMostRequests = 64;
constexpr int kMostCalibrationSteps = 12;
// A timebase adjustment searches the trim through many spectra: seconds of work under the sanitizers.
constexpr int kMostTimebaseAdjustments = 1;

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "fuzz target: %s\n", what);
  std::abort();
}

// Takes bytes from the front of the input; past its end it answers zeros.
class tInput {
 public:
  tInput(const u8* data, std::size_t size) : _rest(data, size) {}

  u8 next() {
    if (_rest.empty()) return 0;
    const u8 byte = _rest.front();
    _rest = _rest.subspan(1);
    return byte;
  }
  std::span<const u8> take(std::size_t count) {
    const auto taken = _rest.first(std::min(count, _rest.size()));
    _rest = _rest.subspan(taken.size());
    return taken;
  }
  std::span<const u8> rest() { return take(_rest.size()); }
  bool isEmpty() const { return _rest.empty(); }

 private:
  std::span<const u8> _rest;
};

std::vector<u8> streamOf(const tPrimitiveSettings& settings) {
  nKTKLM100::tByteStreamWriter writer;
  i32 code = 0;
  settings.writeExternal(writer, code);
  return writer.getBytes();
}

std::unique_ptr<tPrimitiveSettings> createSettings(std::string_view name) {
  i32 code = 0;
  const auto named = nKTKLM100::tClass::forName("nKTVIBR100::" + std::string(name) + "PrimitiveSettings", code);
  auto settings = nKTKLM100::newInstanceAs<tPrimitiveSettings>(named, code);
  if (!settings) fail("a settings class cannot be created by its name");
  return settings;
}

// What a settings object accepts, it writes again as it read it, and a copy made from that stream agrees.
void readSettings(tInput& input) {
  const std::string_view name = kSettingsClasses[input.next() % kSettingsClasses.size()];
  const auto settings = createSettings(name);
  const auto bytes = input.rest();
  nKTKLM100::tByteStreamReader reader(bytes);
  i32 code = 0;
  settings->readExternal(reader, code);
  if (code < 0) return;

  const std::vector<u8> written = streamOf(*settings);
  const auto copy = createSettings(name);
  nKTKLM100::tByteStreamReader again(written);
  copy->readExternal(again, code);
  if (code < 0 || streamOf(*copy) != written) fail("settings do not survive their own stream");
  const std::unique_ptr<nKTKLM100::iCloneable> clone(settings->clone(code));
  if (code < 0 || streamOf(*nKTKLM100::objectCast<tPrimitiveSettings>(clone.get())) != written) {
    fail("a clone differs from its original");
  }
}

// A board in service, for the length of one input.
class tService {
 public:
  tService(const nSim::tModel& model, const nSim::tEEPROMImage* image)
      : _board(nSim::makeBoard(model)), _slot(*_board) {
    if (image != nullptr) _board->setEEPROM(*image);
    _device.emplace(nKTWUL120::tDeviceDescription{_slot.getDeviceNumber(), std::string(model.name),
                                                  nHost::driverClassesOf(model.family)},
                    status);
  }
  ~tService() {
    _device.reset();
    tStatus2 own;
    if (!nKTWUL100::tResourcePool::instance(own)->isEmpty()) fail("a resource is still in the pool");
    if (_slot.getOpenHandleCount() != 0) fail("a handle of the board is still open");
    for (const std::string& violation : _board->takeViolations()) fail(violation.c_str());
  }

  nKTWUL120::tInstalledDevice& device() { return *_device; }
  nSim::tBoard& board() { return *_board; }

  tStatus2 status;

 private:
  std::unique_ptr<nSim::tBoard> _board;
  tDeviceSlot _slot;
  std::optional<nKTWUL120::tInstalledDevice> _device;
};

// A board in service with every primitive of its family reserved.
struct tReservedFamily {
  explicit tReservedFamily(const nSim::tModel& model)
      : service(model, nullptr), every(service.device().getGUID(), model, service.status) {
    for (nHost::tTask* task : every.tasks) task->reserve(service.status);
    if (service.status.isFatal()) fail("the tasks cannot be reserved");
  }

  tService service;
  tEveryPrimitive every;
};

const nSim::tModel& chooseModel(tInput& input) { return nSim::kModels[input.next() % nSim::kModels.size()]; }

// The codes of the primitives and the driver, and a few that nothing knows.
constexpr u32 kFirstCommand = 256;
u32 chooseCode(u8 byte, bool forDriver) {
  if (forDriver) return byte < 0xF0 ? byte % 16 : 0xFFFFFFF0U | byte;
  if (byte < 4)
    return std::array{nKTWUL100::kControlCommit, nKTWUL100::kControlStart, nKTWUL100::kControlStop,
                      nKTWUL100::kControlUncommit}[byte];
  if (byte < 0xF0) return kFirstCommand + byte % 16;
  return byte;
}

// The byte that chooseCode turns into the code.
u8 byteOfCode(u32 code, bool forDriver) {
  if (forDriver) return static_cast<u8>(code);
  if (code >= kFirstCommand) return static_cast<u8>(16 + code - kFirstCommand);
  return static_cast<u8>(code - nKTWUL100::kControlCommit);
}

std::optional<tFixedSizeControlParameterBlock> makeBlock(u8 length, tInput& input, bool isInput, tStatus2& status) {
  if (length >= kNoBlock) return std::nullopt;
  std::optional<tFixedSizeControlParameterBlock> block(std::in_place, length, status);
  if (isInput) {
    const auto bytes = input.take(length);
    std::copy(bytes.begin(), bytes.end(), block->getStorage().begin());
  }
  return block;
}

// Reserves every primitive of the family, then sends the codes that the input spells out, each as: target, code,
// length of the in block, length of the out block, then the in block's bytes.
void sendCommands(tInput& input) {
  tReservedFamily reserved(chooseModel(input));
  tService& service = reserved.service;
  tStatus2& status = service.status;
  tEveryPrimitive& every = reserved.every;

  const auto& targets = every.boardPrimitives;
  for (int request = 0; request < kMostRequests && !input.isEmpty(); ++request) {
    const std::size_t target = input.next() % (targets.size() + 1);
    const bool forDriver = target == targets.size();
    const u32 code = chooseCode(input.next(), forDriver);
    const u8 inLength = input.next();
    const u8 outLength = input.next();
    status.clear();
    auto in = makeBlock(inLength, input, true, status);
    auto out = makeBlock(outLength, input, false, status);
    auto* inBlock = in ? &*in : nullptr;
    auto* outBlock = out ? &*out : nullptr;
    if (forDriver) {
      nKTWUL120::tDriverProxy(service.device().getGUID()).control(code, inBlock, outBlock, status);
    } else {
      targets[target].task->control(*targets[target].settings, code, status, inBlock, outBlock);
    }
  }
  for (nHost::tTask* task : every.tasks) {
    task->stop(status.clear());
    task->uncommit(status.clear());
  }
}

// Attaches a board with the input as its EEPROM, then asks what a user may ask of its calibration.
void attachWithEEPROM(tInput& input) {
  const nSim::tModel& model = chooseModel(input);
  const bool mendsChecksum = (input.next() & 1) != 0;
  nSim::tEEPROMImage image = nSim::makeBoard(model)->getEEPROM();
  const auto bytes = input.rest();
  std::copy(bytes.begin(), bytes.begin() + std::min(bytes.size(), image.bytes.size()), image.bytes.begin());
  if (mendsChecksum) image.mendChecksum();

  tService service(model, &image);
  tStatus2& status = service.status;
  auto* client = service.device().getClient(status);
  if (client != nullptr) client->selfTest(status.clear());
  nKTWUL120::tDriverProxy(service.device().getGUID())
      .control(kDriverControlReloadCalibration, nullptr, nullptr, status.clear());

  auto* broker = service.device().getInterface<nKTCAL100::iCalibrationManagerBroker>(status.clear());
  if (broker == nullptr) return;
  if (auto* manager = broker->acquireCalibrationManager(status)) {
    for (const auto area : {nKTCAL100::kSelfCalibrationArea, nKTCAL100::kExternalCalibrationArea}) {
      manager->getLastCalibrationDateAndTime(area, status.clear());
      manager->getLastCalibrationTemperature(area, status.clear());
    }
    manager->getUserDefinedInfo(status.clear());
    manager->getRecommendedExternalCalibrationInterval(status.clear());
    nKTCAL100::tCalibrationHandle handle = 1;
    manager->initializeExternalCalibration(u"ZV", handle, status.clear());
    manager->closeExternalCalibration(nKTCAL100::kEndCalCancel, handle, status.clear());
    manager->restoreLastExternalCalibrationConstants(status.clear());
  }
  broker->releaseCalibrationManager(status.clear());

  nHost::tAcquisitionRequest request{{0}, 51200, 256};
  tStatus2 own;
  const nKTVIBCAPS100::tCaps& caps = *nKTVIBCAPS100::findCaps(model.productID, own);
  if (model.family == nSim::tFamily::kQenx) {
    nHost::tQenxAcquisition task(service.device().getGUID(), caps, request, status.clear());
    task.reserve(status);
    task.acquire(status);
  } else {
    nHost::tLarxAcquisition task(service.device().getGUID(), caps, request, nHost::tLarxAcquisition::k10VoltRange,
                                 status.clear());
    task.reserve(status);
    task.acquire(status);
  }
}

// A start or a stop sits out the settle times of its settings in small sleeps, on a simulated board as well; one
// of an hour would make the input take an hour, and show nothing that a tenth of a second does not.
void shortenWaits(tPrimitiveSettings& settings) {
  constexpr u32 kLongestWait = 100'000;  // microseconds
  const auto shorten = [](std::initializer_list<nKTWUL100::tSetting<u32>*> waits) {
    for (auto* wait : waits) {
      if (wait->get() > kLongestWait) *wait = kLongestWait;
    }
  };
  if (auto* dds = nKTKLM100::objectCast<tDDSQenAPrimitiveSettings>(&settings)) {
    shorten({&dds->filterDelay, &dds->resetTime, &dds->extraSettleTime});
  }
  if (auto* divider = nKTKLM100::objectCast<tAIDividerLarxPrimitiveSettings>(&settings)) {
    shorten(
        {&divider->settleTime, &divider->syncSettleTime, &divider->clockChangeSettleTime, &divider->extraSettleTime});
  }
  if (auto* divider = nKTKLM100::objectCast<tAODividerLarxPrimitiveSettings>(&settings)) {
    shorten({&divider->stopSettleTime, &divider->syncSettleTime});
  }
  if (auto* events = nKTKLM100::objectCast<tAIEventGeneratorPrimitiveSettings>(&settings)) {
    shorten({&events->completionDelay});
  }
}

// Reserves every primitive of the family, and hands one of them settings that differ from its working ones: the input
// is laid over their stream with exclusive or, and what it has beyond the stream's end is appended. Long waits are
// shortened. The task then runs twice, and is taken down.
void runChangedSettings(tInput& input) {
  tReservedFamily reserved(chooseModel(input));
  tStatus2& status = reserved.service.status;
  tEveryPrimitive& every = reserved.every;

  const auto& entry = every.boardPrimitives[input.next() % every.boardPrimitives.size()];
  std::vector<u8> stream = streamOf(*entry.settings);
  for (u8& byte : stream) byte ^= input.next();
  const auto rest = input.rest();
  stream.insert(stream.end(), rest.begin(), rest.end());

  i32 code = 0;
  std::unique_ptr<nKTKLM100::iCloneable> clone(entry.settings->clone(code));
  auto* changed = nKTKLM100::objectCast<tPrimitiveSettings>(clone.get());
  nKTKLM100::tByteStreamReader reader(stream);
  changed->readExternal(reader, code);
  shortenWaits(*changed);
  // What the stream says up to a failure stays; the runtime still has to find the primitive.
  changed->setRuntimePrimitiveID(entry.settings->getRuntimePrimitiveID(status), status);
  entry.task->update(*changed, status);
  for (int round = 0; round < 2; ++round) {
    nHost::tTask& task = *entry.task;
    task.commit(status.clear());
    task.start(status.clear());
    tClock::sleep(10'000'000);
    task.stop(status.clear());
    task.uncommit(status.clear());
  }
}

// A double from the next eight bytes, so that the fuzzer can reach NaN, infinity and the extremes; short of those, one
// of a few values that an adjustment accepts.
f64 takeValue(tInput& input) {
  const u8 kind = input.next();
  if (kind < 0x80)
    return std::array{5.0, 9.0, 1000.0, -9.0, 0.0, -40.0, -20.0, 1.0}[kind % 8] * (1 + (kind >> 3) / 1000.0);
  u64 bits = 0;
  for (const u8 byte : input.take(sizeof bits)) bits = bits << 8 | byte;
  return std::bit_cast<f64>(bits);
}

std::u16string takeText(tInput& input) {
  std::u16string text;
  for (u8 length = input.next() % 24; length > 0; --length) text.push_back(static_cast<char16_t>(input.next()));
  return text;
}

// Opens, adjusts and closes external calibrations with values and texts from the input, as a calibration tool would.
void calibrate(tInput& input) {
  const nSim::tModel& model = chooseModel(input);
  tService service(model, nullptr);
  tStatus2& status = service.status;
  const f64 volts = (input.next() % 100) / 10.0;
  for (u32 channel = 0; channel < model.inputCount; ++channel) service.board().connectVoltage(channel, volts);
  auto* broker = service.device().getInterface<nKTCAL100::iCalibrationManagerBroker>(status);
  nKTCAL100::iCalibrationManager* manager = broker != nullptr ? broker->acquireCalibrationManager(status) : nullptr;
  if (manager == nullptr) fail("a device offers no calibration manager");

  nKTCAL100::tCalibrationHandle handle = 1;
  int timebaseAdjustments = 0;
  for (int step = 0; step < kMostCalibrationSteps && !input.isEmpty(); ++step) {
    status.clear();
    switch (input.next() % 9) {
      case 0: {
        const std::u16string password = input.next() < 0x80 ? u"ZV" : takeText(input);
        handle = 1;
        manager->initializeExternalCalibration(password, handle, status);
        break;
      }
      case 1:
        OrvelVIBCalAdjustAI(manager, takeValue(input), &status);
        break;
      case 2: {
        const f64 hertz = takeValue(input);
        if (++timebaseAdjustments > kMostTimebaseAdjustments) break;
        service.board().connectTone(0, 5, 1000);
        OrvelVIBCalAdjustTimebase(manager, hertz, &status);
        break;
      }
      case 3: {
        const u32 channel = input.next() % 3;
        const f64 x1 = takeValue(input), y1 = takeValue(input), x2 = takeValue(input), y2 = takeValue(input);
        OrvelVIBCalAdjustAO(manager, channel, x1, y1, x2, y2, takeValue(input), &status);
        break;
      }
      case 4:
        manager->setUserDefinedInfo(takeText(input), status);
        break;
      case 5: {
        const std::u16string old = input.next() < 0x80 ? u"ZV" : takeText(input);
        manager->changeExtCalPassword(old, takeText(input), status);
        break;
      }
      case 6:
        manager->closeExternalCalibration(input.next() < 0x80 ? nKTCAL100::kEndCalCommit : nKTCAL100::kEndCalCancel,
                                          handle, status);
        break;
      case 7:
        manager->restoreLastExternalCalibrationConstants(status);
        break;
      default:
        manager->getUserDefinedInfo(status);
        manager->getLastCalibrationTemperature(nKTCAL100::kExternalCalibrationArea, status.clear());
        break;
    }
  }
  broker->releaseCalibrationManager(status.clear());
}

// Little-endian, as blocks and images carry their values.
struct tField {
  u32 value;
  std::size_t size = sizeof(u32);
};

std::vector<u8> fieldsOf(std::initializer_list<tField> fields) {
  std::vector<u8> bytes;
  for (const tField& field : fields) {
    for (std::size_t index = 0; index < field.size; ++index) bytes.push_back(static_cast<u8>(field.value >> 8 * index));
  }
  return bytes;
}

// One request of an input to sendCommands.
struct tRequest {
  u32 code;
  std::optional<std::vector<u8>> in = std::nullopt;
  u8 outLength = kNoBlock;
};

// Reads first, then writes that keep to the user information, then a checksum that makes the chip sound again.
std::vector<tRequest> eepromRequests(nSim::tFamily family) {
  const bool isLarx = family == nSim::tFamily::kLarx;
  // The Larx commands carry the forced flag after the fields that place them; 0 keeps them to the shadow.
  const auto with = [&](std::initializer_list<tField> placing, std::initializer_list<tField> rest = {}) {
    std::vector<u8> bytes = fieldsOf(placing);
    if (isLarx) bytes.resize(bytes.size() + sizeof(u32));
    const std::vector<u8> after = fieldsOf(rest);
    bytes.insert(bytes.end(), after.begin(), after.end());
    return bytes;
  };
  const u32 userInfo = isLarx ? 32 : 38;
  const u32 constants = isLarx ? 256 : 166;
  constexpr u32 kCount = 64;
  std::vector<tRequest> requests{
      {kEEPROMReadU8, with({{userInfo}}), 1},
      {kEEPROMReadU16, with({{userInfo}}), 2},
      {kEEPROMReadU32, with({{userInfo}}), 4},
      {kEEPROMReadBlock, with({{constants}, {kCount}}), kCount},
      {kEEPROMWriteEnable},
      {kEEPROMWriteU8, with({{userInfo}}, {{'Z', 1}})},
      {kEEPROMWriteU16, with({{userInfo}}, {{'V', 2}})},
      {kEEPROMWriteU32, with({{userInfo}}, {{'Z'}})},
      {kEEPROMWriteBlock, with({{userInfo}, {4}}, {{'V', 1}, {0, 1}, {'Z', 1}, {0, 1}})},
      {kEEPROMWriteDisable},
      {kEEPROMWriteChecksum, with({{0}})},
      {kEEPROMReadChecksum, with({{0}}), 2},
  };
  if (isLarx) {
    constexpr u8 kShadowSize = 212;
    constexpr u32 kShadowBase = 44;
    requests.push_back({kEEPROMReadShadow, std::nullopt, kShadowSize});
    requests.push_back({kEEPROMCommitShadowRegion, fieldsOf({{kShadowBase}, {0}, {16}})});
    requests.push_back({kEEPROMReloadShadow});
  }
  return requests;
}

std::vector<tRequest> fpgaUpdatorRequests(const nSim::tModel& model) {
  constexpr u32 kNeutralGain = 0x800000;
  std::vector<tRequest> requests{{kFPGAReadGain, fieldsOf({{0}}), 4},
                                 {kFPGAReadOffset, fieldsOf({{0}}), 4},
                                 {kFPGAWriteGain, fieldsOf({{0}, {kNeutralGain}})},
                                 {kFPGAWriteOffset, fieldsOf({{0}, {0}})}};
  if (model.family == nSim::tFamily::kQenx) {
    requests.insert(
        requests.end(),
        {{kFPGAUpdatorQenxLoadDefaults}, {kFPGAUpdatorQenxLoadFromEEPROM}, {kFPGAUpdatorQenxResetConverters}});
    return requests;
  }
  if (model.outputCount > 0) {
    requests.insert(requests.end(), {{kFPGAUpdatorLarxReadAOGain, fieldsOf({{0}}), 4},
                                     {kFPGAUpdatorLarxReadAOOffset, fieldsOf({{0}}), 4},
                                     {kFPGAUpdatorLarxWriteAOGain, fieldsOf({{0}, {kNeutralGain}})},
                                     {kFPGAUpdatorLarxWriteAOOffset, fieldsOf({{0}, {0}})}});
  }
  requests.insert(requests.end(), {{kFPGAUpdatorLarxWriteTimebaseTrim, fieldsOf({{512}})},
                                   {kFPGAUpdatorLarxLoadDefaults},
                                   {kFPGAUpdatorLarxLoadFromEEPROM},
                                   {kFPGAUpdatorLarxPulseReset},
                                   {kFPGAUpdatorLarxReadTemperatureA, std::nullopt, 2},
                                   {kFPGAUpdatorLarxReadTemperatureB, std::nullopt, 2}});
  return requests;
}

// The commands of a supervisor, with blocks that it accepts, then its way through the lifecycle.
std::vector<tRequest> requestsOf(std::string_view supervisor, const nSim::tModel& model) {
  const auto is = [&](const char* name) { return supervisor.starts_with(name); };
  std::vector<tRequest> requests;
  if (is(kEEPROMQenxName) || is(kEEPROMLarxName)) requests = eepromRequests(model.family);
  if (is(kFPGAUpdatorQenxName) || is(kFPGAUpdatorLarxName)) requests = fpgaUpdatorRequests(model);
  if (is(kOverloadQenAName) || is(kOverloadLarxName)) requests = {{kOverloadReadAndClearMask, std::nullopt, 4}};
  if (is(kAIControllerName)) requests = {{kAIControllerForcedCommit}};
  if (is(kAOControllerName)) requests = {{kAOControllerReadPosition, std::nullopt, 12}, {kAOControllerForcedCommit}};
  if (is(kDDSLarxName)) requests = {{kDDSLarxRequestTuningWord, fieldsOf({{0x40000000}, {0, 1}}), 6}};
  if (is(kAIDividerLarxName) || is(kAODividerLarxName)) {
    requests = {{kDividerProgram, fieldsOf({{2}, {1, 1}, {1, 1}, {0, 1}})}};
  }
  for (const u32 code :
       {nKTWUL100::kControlCommit, nKTWUL100::kControlStart, nKTWUL100::kControlStop, nKTWUL100::kControlUncommit}) {
    requests.push_back({code});
  }
  return requests;
}

// What the driver answers without a block, or fills one with; and going offline and back.
std::vector<tRequest> driverRequests() {
  constexpr u8 kWord = sizeof(u32);
  return {{kDriverControlSelfTest},
          {kDriverControlGetProductID, std::nullopt, kWord},
          {kDriverControlGetBusHandle, std::nullopt, kWord},
          {kDriverControlReloadCalibration},
          {kDriverControlBeginCalibration},
          {kDriverControlEndCalibration},
          {kDriverControlGoOffline},
          {kDriverControlGoOnline},
          {kDriverControlReset}};
}

void append(std::vector<u8>& bytes, u8 target, const std::vector<tRequest>& requests, bool forDriver) {
  for (const tRequest& request : requests) {
    const u8 inLength = request.in ? static_cast<u8>(request.in->size()) : kNoBlock;
    bytes.insert(bytes.end(), {target, byteOfCode(request.code, forDriver), inLength, request.outLength});
    if (request.in) bytes.insert(bytes.end(), request.in->begin(), request.in->end());
  }
}

class tSeedDirectory {
 public:
  explicit tSeedDirectory(std::string path) : _path(std::move(path)) {}

  void write(const std::string& name, std::initializer_list<u8> head, std::span<const u8> body = {}) const {
    std::ofstream file(_path + "/" + name, std::ios::binary | std::ios::trunc);
    for (const u8 byte : head) file.put(static_cast<char>(byte));
    file.write(reinterpret_cast<const char*>(body.data()), static_cast<std::streamsize>(body.size()));
    if (!file) fail("a seed cannot be written");
  }

 private:
  std::string _path;
};

void writeSeeds(const tSeedDirectory& seeds) {
  for (u8 index = 0; index < kSettingsClasses.size(); ++index) {
    seeds.write("settings-" + std::to_string(index), {kSettingsStream, index},
                streamOf(*createSettings(kSettingsClasses[index])));
  }
  for (u8 model = 0; model < nSim::kModels.size(); ++model) {
    const nSim::tModel& board = nSim::kModels[model];
    const std::string suffix = "-" + std::to_string(model);
    const std::vector<u8> image = nSim::makeBoard(board)->getEEPROM().bytes;
    seeds.write("eeprom" + suffix, {kEEPROMImage, model, 1}, image);
    seeds.write("eeprom-unsummed" + suffix, {kEEPROMImage, model, 0}, image);

    tReservedFamily reserved(board);
    const auto& targets = reserved.every.boardPrimitives;
    tStatus2 status;
    for (u8 target = 0; target < targets.size(); ++target) {
      const std::string supervisor = targets[target].settings->getSupervisorClassName(status);
      std::vector<u8> requests;
      append(requests, target, requestsOf(supervisor, board), false);
      seeds.write("commands" + suffix + "-" + std::to_string(target), {kControlCodes, model}, requests);
      // Unchanged settings, so that each of their bytes can change.
      const std::vector<u8> unchanged(streamOf(*targets[target].settings).size());
      seeds.write("changed" + suffix + "-" + std::to_string(target), {kChangedSettings, model, target}, unchanged);
    }
    std::vector<u8> requests;
    append(requests, static_cast<u8>(targets.size()), driverRequests(), true);
    seeds.write("driver" + suffix, {kControlCodes, model}, requests);
    // Open with the default password, adjust the inputs, store a text, commit.
    seeds.write("calibration" + suffix,
                {kExternalCalibration, model, 0x32, 0x00, 0x00, 0x01, 0x00, 0x04, 0x02, 'A', 'B', 0x06, 0x00});
  }
}

// An image keeps its length as it changes, so that each byte stays at its address. Half of the changes are the
// fuzzer's own, where they keep the length; the others flip bits scattered over the image, from one to a few dozen:
// its fields are read one by one, so a run with many such flips tries as many fields as it has flips.
__attribute__((no_sanitize("coverage"))) std::size_t mutateInPlace(u8* data, std::size_t size,
                                                                   std::minstd_rand& random) {
  constexpr unsigned kFlipCountRange = 6;  // 1 to 32 flips, in powers of two
  const std::vector<u8> before(data, data + size);
  if (random() % 2 == 0 && LLVMFuzzerMutate(data, size, size) == size) return size;
  std::copy(before.begin(), before.end(), data);
  for (unsigned flips = 1U << random() % kFlipCountRange; flips > 0; --flips) {
    data[random() % size] ^= static_cast<u8>(1U << random() % 8);
  }
  return size;
}

std::size_t headLengthOf(const u8* data, std::size_t size) {
  return size == 0 ? 0 : kHeadLengths[data[0] % kKindCount];
}

}  // namespace
}  // namespace nKTVIBR100

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  if (dllEntryPoint(nullptr, nKTVIBR100::kProcessAttach, nullptr) == 0) {
    nKTVIBR100::fail("the module refuses to load");
  }
  // The Larx boards take their bitstream from here at attach; it lives until the process ends.
  static nHost::tDriverDirectory directory;

  constexpr std::string_view kWriteSeeds = "-write_seeds=";
  const std::span arguments(*argv, static_cast<std::size_t>(*argc));
  for (const std::string_view argument : arguments) {
    if (!argument.starts_with(kWriteSeeds)) continue;
    nKTVIBR100::writeSeeds(nKTVIBR100::tSeedDirectory(std::string(argument.substr(kWriteSeeds.size()))));
    std::exit(0);
  }
  return 0;
}

// Half of the changes are for matching the module's narrow comparisons, while it asks for any: it colours inputs to
// find where a compared value lies, and puts the constant there. The others, and matching too, leave the head of an
// input as it is, so that it stays of its kind, model and target; the material after it changes as the fuzzer sees
// fit, but an EEPROM image in place. Without coverage: the comparisons of the fuzzer's own changes say nothing of the
// module.
extern "C" __attribute__((no_sanitize("coverage"))) std::size_t LLVMFuzzerCustomMutator(u8* data, std::size_t size,
                                                                                        std::size_t maxSize,
                                                                                        unsigned seed) {
  using namespace nKTVIBR100;
  constexpr unsigned kWholeInputOneIn = 16;
  std::minstd_rand random(seed);
  const std::size_t head = headLengthOf(data, size);
  if (random() % 2 == 0) {
    if (const std::size_t matched = nFuzz::changeInput(data, size, maxSize, head, random()); matched != 0) {
      return matched;
    }
  }
  const u8 kind = size == 0 ? 0 : data[0] % kKindCount;
  if (size <= head || maxSize <= head || random() % kWholeInputOneIn == 0) return LLVMFuzzerMutate(data, size, maxSize);
  if (kind == kEEPROMImage) return head + mutateInPlace(data + head, size - head, random);
  return head + LLVMFuzzerMutate(data + head, size - head, maxSize - head);
}

extern "C" int LLVMFuzzerTestOneInput(const u8* data, std::size_t size) {
  using namespace nKTVIBR100;
  const u64 liveBlocks = tHeapMonitor::getLiveBlockCount();
  nFuzz::beginInput();
  {
    tInput input(data, size);
    switch (input.next() % kKindCount) {
      case kSettingsStream:
        readSettings(input);
        break;
      case kControlCodes:
        sendCommands(input);
        break;
      case kEEPROMImage:
        attachWithEEPROM(input);
        break;
      case kChangedSettings:
        runChangedSettings(input);
        break;
      default:
        calibrate(input);
        break;
    }
  }
  takePackageEvents();
  if (tHeapMonitor::getLiveBlockCount() != liveBlocks) fail("platform memory has leaked");
  nFuzz::endInput({data, size}, headLengthOf(data, size));
  return 0;
}
