#include <gmock/gmock.h>

#include <algorithm>
#include <cstdlib>
#include <random>

#include "core/controlCodes.h"
#include "platform/calibration/iCalibrationManager.h"
#include "platform/framework/controlBlocks.h"
#include "platform/framework/tResourcePool.h"
#include "platform/os/tClock.h"
#include "tests/support/tDeviceTest.h"
#include "tests/support/tEveryPrimitive.h"
#include "tests/support/tWatchdog.h"

namespace nKTVIBR100 {
namespace {

using nKTWUL100::iPrimitiveSupervisor;
using nKTWUL100::kControlCommit;
using nKTWUL100::kControlStart;
using nKTWUL100::kControlStop;
using nKTWUL100::kControlUncommit;
using nKTWUL100::tFixedSizeControlParameterBlock;

constexpr u32 kSeedsPerModel = 80;
// Seeds beyond the first that once found a fault: the Larx timing arbitrator taking itself for its own peer, a
// capability record that tells a LarA driver of fewer inputs than the board has, and a random capability record that
// the go-online before the bring-up refuses.
constexpr std::array<u64, 7> kFoundSeeds{1160, 3888, 101661, 103953, 104176, 105086, 703923};
constexpr u32 kStepsPerSeed = 200;
// Calls that a host, a runtime, a calibration tool or a confused caller could make, in any order, on every primitive of
// a board and on its driver. Whatever they report, nothing may crash, hang, leak, touch the board wrongly or stay
// reserved.
class RandomSequences : public tDeviceTest, public testing::WithParamInterface<nSim::tModel> {
 protected:
  void runSeed(u64 seed);

 private:
  u32 pick(u32 count) { return std::uniform_int_distribution<u32>(0, count - 1)(_random); }
  bool chance(u32 percent) { return pick(100) < percent; }
  u32 anyWord() { return std::uniform_int_distribution<u32>()(_random); }

  // Missing, empty, short, or of a plausible length, with small words that a command might accept or random bytes.
  std::optional<tFixedSizeControlParameterBlock> inBlock();
  std::optional<tFixedSizeControlParameterBlock> outBlock();
  u32 primitiveCode();
  void reserve(nHost::tTask& task);
  void step(tEveryPrimitive& every, tInstalledDevice& device, std::string& said);
  void calibrate(tInstalledDevice& device, std::string& said);
  void callSupervisor(const tEveryPrimitive::tEntry& entry, tEveryPrimitive& every, std::string& said);
  void expectToAcquire(const nSim::tBoard& board, const tInstalledDevice& device);

  std::mt19937_64 _random;
};

std::optional<tFixedSizeControlParameterBlock> RandomSequences::inBlock() {
  const u32 kind = pick(5);
  if (kind == 0) return std::nullopt;
  const u32 length = kind == 1 ? 0 : kind == 2 ? 1 + pick(3) : 4 * (1 + pick(8)) + (chance(10) ? pick(4) : 0);
  std::optional<tFixedSizeControlParameterBlock> block(std::in_place, length, status);
  const bool isSmall = chance(60);
  for (u8& byte : block->getStorage()) byte = static_cast<u8>(anyWord());
  if (isSmall) {
    for (std::size_t word = 0; 4 * word + 3 < length; ++word) {
      const u32 value = pick(3) == 0 ? pick(4) : pick(3) == 0 ? pick(0x200) : pick(0x10000);
      for (u32 shift = 0; shift < 32; shift += 8)
        block->getStorage()[4 * word + shift / 8] = static_cast<u8>(value >> shift);
    }
  }
  return block;
}

std::optional<tFixedSizeControlParameterBlock> RandomSequences::outBlock() {
  const u32 kind = pick(5);
  if (kind == 0) return std::nullopt;
  const u32 length = kind == 1 ? 0 : kind == 2 ? 1 + pick(3) : kind == 3 ? 4 * (1 + pick(4)) : pick(600);
  return std::optional<tFixedSizeControlParameterBlock>(std::in_place, length, status);
}

u32 RandomSequences::primitiveCode() {
  switch (pick(4)) {
    case 0:
      return std::array{kControlCommit, kControlStart, kControlStop, kControlUncommit}[pick(4)];
    case 1:
    case 2:
      return 256 + pick(16);
    default:
      return chance(50) ? pick(256) : anyWord();
  }
}

void RandomSequences::step(tEveryPrimitive& every, tInstalledDevice& device, std::string& said) {
  nHost::tTask& task = *every.tasks[pick(static_cast<u32>(every.tasks.size()))];
  const auto& entries = every.boardPrimitives;
  const auto& entry = entries[pick(static_cast<u32>(entries.size()))];
  const std::string name = entry.settings->getSupervisorClassName(status);
  status.clear();
  switch (pick(19)) {
    case 0:
    case 1:
      said = "reserve a task";
      return reserve(task);
    case 2:
    case 3:
      said = "reserve, commit and start a task";
      reserve(task);
      task.commit(status.clear());
      return task.start(status.clear());
    case 4:
      said = "commit a task";
      return task.commit(status);
    case 5:
      said = "start a task";
      return task.start(status);
    case 6:
      said = "stop a task";
      return task.stop(status);
    case 7:
      said = "uncommit a task";
      return task.uncommit(status);
    case 8:
      if (task.getRuntime() == nullptr) return;
      if (chance(50)) {
        said = "unreserve a runtime";
        return task.getRuntime()->unreserve(status);
      }
      said = "unlink a runtime";
      return task.getRuntime()->unlink(status);
    case 9:
      said = "write the waveform";
      if (every.generation != nullptr) every.generation->write(status);
      return;
    case 10:
      said = "let 20 ms pass";
      return tClock::sleep(20'000'000);
    case 11:
    case 12:
    case 13: {
      const u32 code = primitiveCode();
      said = "code " + std::to_string(code) + " to " + name;
      auto in = inBlock();
      auto out = outBlock();
      return entry.task->control(*entry.settings, code, status, in ? &*in : nullptr, out ? &*out : nullptr);
    }
    case 14:
    case 15:
      return callSupervisor(entry, every, said);
    case 16:
      // A whole self-calibration takes a while.
      if (chance(30)) return calibrate(device, said);
      [[fallthrough]];
    default: {
      // Mostly those that leave the hardware in place, or make it anew, so that the tasks have something to work on.
      constexpr std::array kGentle{kDriverControlReset,
                                   kDriverControlGoOnline,
                                   kDriverControlSelfTest,
                                   kDriverControlBeginCalibration,
                                   kDriverControlEndCalibration,
                                   kDriverControlGetProductID,
                                   kDriverControlReloadCalibration};
      const u32 code = chance(60) ? kGentle[pick(kGentle.size())] : chance(90) ? pick(15) : anyWord();
      said = "driver code " + std::to_string(code);
      auto in = inBlock();
      auto out = outBlock();
      return send(device, code, in ? &*in : nullptr, out ? &*out : nullptr);
    }
  }
}

// A task adds its primitives to its runtime only once; after an unlink the runtime takes them up again.
void RandomSequences::reserve(nHost::tTask& task) {
  nKTWUL110::iRuntime* runtime = task.getRuntime();
  if (runtime == nullptr) return;
  tStatus2 own;
  if (runtime->getPrimitive(0, own) == nullptr) return task.reserve(status);
  runtime->link(status);
  runtime->reserve(status.clear());
}

// What a calibration tool does, whatever the tasks hold.
void RandomSequences::calibrate(tInstalledDevice& device, std::string& said) {
  auto* broker = device.getInterface<nKTCAL100::iCalibrationManagerBroker>(status);
  nKTCAL100::iCalibrationManager* manager = broker != nullptr ? broker->acquireCalibrationManager(status) : nullptr;
  if (manager == nullptr) {
    said = "no calibration manager";
    return;
  }
  switch (pick(3)) {
    case 0:
      said = "self-calibrate";
      manager->selfCalibrate(status);
      break;
    case 1:
      said = "restore the external constants";
      manager->restoreLastExternalCalibrationConstants(status);
      break;
    default: {
      said = "open and cancel an external calibration";
      nKTCAL100::tCalibrationHandle handle = 1;
      manager->initializeExternalCalibration(u"ZV", handle, status);
      manager->closeExternalCalibration(nKTCAL100::kEndCalCancel, handle, status);
      break;
    }
  }
  runAnyway(status, [&](tStatus2& own) { broker->releaseCalibrationManager(own); });
}

// What the runtime normally keeps in order, called on the supervisor itself.
void RandomSequences::callSupervisor(const tEveryPrimitive::tEntry& entry, tEveryPrimitive& every, std::string& said) {
  // Only inside a reserved runtime, whose take-down then goes through every supervisor whatever its state. Outside
  // one, a supervisor could be left reserved, which no runtime does.
  nKTWUL110::iRuntime* runtime = entry.task->getRuntime();
  const bool isReserved = runtime != nullptr && runtime->getState(status) == nKTWUL110::kRuntimeReserved;
  iPrimitiveSupervisor* supervisor =
      isReserved ? runtime->getPrimitive(entry.settings->getRuntimePrimitiveID(status), status) : nullptr;
  said = "a call to the unreserved " + entry.settings->getSupervisorClassName(status);
  status.clear();
  if (supervisor == nullptr) return;
  said = entry.settings->getSupervisorClassName(status);
  tRuntimePeers peers(*runtime);
  const auto& others = every.boardPrimitives;
  switch (pick(10)) {
    case 0:
      said += ": initialize with its own settings";
      return supervisor->initialize(*entry.settings, nullptr, status);
    case 1:
      said += ": settings of another primitive";
      return supervisor->updateSettings(*others[pick(static_cast<u32>(others.size()))].settings, status);
    case 2:
      said += ": link";
      return supervisor->link(peers, status);
    case 3:
      said += ": reserve";
      return supervisor->reserve(status);
    case 4:
      said += ": bind";
      return supervisor->bind(status);
    case 5:
      said += ": unbind";
      return supervisor->unbind(status);
    case 6:
      said += ": unreserve";
      return supervisor->unreserve(status);
    case 7:
      said += ": unlink";
      return supervisor->unlink(status);
    case 8:
      said += ": notify";
      return supervisor->notify(anyWord());
    default:
      said += ": cleanup";
      return supervisor->cleanup(status);
  }
}

void RandomSequences::expectToAcquire(const nSim::tBoard& board, const tInstalledDevice& device) {
  const nSim::tModel& model = GetParam();
  const nHost::tAcquisitionRequest request{{0}, 51200, 256};
  std::optional<nHost::tQenxAcquisition> qenx;
  std::optional<nHost::tLarxAcquisition> larx;
  nHost::tAcquisition& task =
      model.family == nSim::tFamily::kQenx
          ? static_cast<nHost::tAcquisition&>(qenx.emplace(device.getGUID(), capsOf(board), request, status))
          : larx.emplace(device.getGUID(), capsOf(board), request, nHost::tLarxAcquisition::k10VoltRange, status);
  task.reserve(status);
  EXPECT_EQ(task.acquire(status).size(), request.scanCount);
  EXPECT_TRUE(takeCode(status, 0)) << "the acquisition";
}

void RandomSequences::runSeed(u64 seed) {
  _random.seed(seed);
  const nSim::tModel& model = GetParam();
  const u64 liveBlocks = tHeapMonitor::getLiveBlockCount();
  const bool isTraced = std::getenv("RANDOM_SEQUENCE_TRACE") != nullptr;
  std::vector<std::string> steps;
  {
    nSim::tBoard& board = plugIn(model, seed);
    tInstalledDevice& device = install(board);
    ASSERT_TRUE(takeCode(status, 0));
    const nSim::tEEPROMImage eeprom = board.getEEPROM();
    {
      tEveryPrimitive every(device.getGUID(), model, status);
      ASSERT_TRUE(takeCode(status, 0));
      for (u32 count = 0; count < kStepsPerSeed; ++count) {
        step(every, device, steps.emplace_back());
        if (isTraced) std::printf("  %s: %d\n", steps.back().c_str(), status.getCode());
      }
    }
    // Once its tasks have gone, the board works again when the framework brings it up afresh, as long as its EEPROM is
    // whole. A bare reset is not enough: a random block that reads as a capability record replaces the device's own,
    // and the go-online may rightly refuse that one, but nothing else. The initializer then sends the device's own
    // record, on a status of its own as the framework hands it.
    status.clear();
    board.setEEPROM(eeprom);
    board.protectEEPROM(false);
    send(device, kDriverControlGoOnline, nullptr, nullptr);
    EXPECT_THAT(status.getCode(), testing::AnyOf(0, model.family == nSim::tFamily::kQenx ? -88302 : -223002))
        << "the go-online";
    device.runInitializer(status.clear());
    EXPECT_TRUE(takeCode(status, 0)) << "the bring-up";
    expectToAcquire(board, device);
    uninstall(device);
    unplug(board);
  }
  status.clear();
  EXPECT_TRUE(nKTWUL100::tResourcePool::instance(status)->isEmpty());
  EXPECT_EQ(tHeapMonitor::getLiveBlockCount(), liveBlocks) << "platform memory has leaked";
  if (HasFailure()) {
    std::string trail;
    for (const std::string& said : steps) trail += "\n  " + said;
    FAIL() << model.name << ", seed " << seed << ", after:" << trail;
  }
}

// RANDOM_SEQUENCE_SEED=n runs only that seed, on each model, and RANDOM_SEQUENCE_COUNT=c the c seeds from n on;
// RANDOM_SEQUENCE_TRACE=1 prints each step as it ends, with the code that it left. Without them, the first seeds run
// and then those that once found a fault.
TEST_P(RandomSequences, LeaveNothingBrokenBehind) {
  const char* only = std::getenv("RANDOM_SEQUENCE_SEED");
  const char* count = std::getenv("RANDOM_SEQUENCE_COUNT");
  std::vector<u64> seeds;
  if (only != nullptr) {
    const u64 first = std::strtoull(only, nullptr, 10);
    for (u64 seed = first; seed < first + (count != nullptr ? std::strtoull(count, nullptr, 10) : 1); ++seed) {
      seeds.push_back(seed);
    }
  } else {
    for (u64 seed = 1; seed <= kSeedsPerModel; ++seed) seeds.push_back(seed);
    seeds.insert(seeds.end(), kFoundSeeds.begin(), kFoundSeeds.end());
  }
  tWatchdog watchdog;
  for (const u64 seed : seeds) {
    if (HasFailure()) break;
    const std::string named = std::string(GetParam().name) + " seed " + std::to_string(seed);
    // Shown when the process dies, and otherwise only on failure.
    std::printf("%s\n", named.c_str());
    std::fflush(stdout);
    watchdog.arm(named);
    runSeed(seed);
  }
}

INSTANTIATE_TEST_SUITE_P(All, RandomSequences, testing::ValuesIn(nSim::kModels));

}  // namespace
}  // namespace nKTVIBR100
