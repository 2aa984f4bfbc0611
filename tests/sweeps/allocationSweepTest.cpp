#include <cmath>
#include <functional>
#include <numeric>

#include "calibration/larx/tEEPROMLarxRuntimeManager.h"
#include "calibration/qenx/tEEPROMQenxRuntimeManager.h"
#include "calibration/ziderav.h"
#include "core/module.h"
#include "host/signals.h"
#include "host/tLarxAcquisition.h"
#include "host/tQenxAcquisition.h"
#include "platform/calibration/iCalibrationManager.h"
#include "platform/framework/tResourcePool.h"
#include "platform/os/packageEventLog.h"
#include "tests/support/tDeviceTest.h"

namespace nKTVIBR100 {
namespace {

enum class tStep { kLoad, kAttach, kAcquisition, kEEPROMCommand, kSelfCalibration, kExternalCalibration, kUnload };

struct tScenario {
  nSim::tModel model;
  tStep step;
};

std::string nameOf(tStep step) {
  switch (step) {
    case tStep::kLoad:
      return "Load";
    case tStep::kAttach:
      return "Attach";
    case tStep::kAcquisition:
      return "Acquisition";
    case tStep::kEEPROMCommand:
      return "EEPROMCommand";
    case tStep::kSelfCalibration:
      return "SelfCalibration";
    case tStep::kExternalCalibration:
      return "ExternalCalibration";
    case tStep::kUnload:
      return "Unload";
  }
  return {};
}

void PrintTo(const tScenario& scenario, std::ostream* out) {
  *out << scenario.model.name << ' ' << nameOf(scenario.step);
}

std::string testNameOf(const testing::TestParamInfo<tScenario>& info) {
  std::string model(info.param.model.name);
  std::erase(model, '-');
  return model + "_" + nameOf(info.param.step);
}

std::vector<tScenario> allScenarios() {
  std::vector<tScenario> scenarios;
  for (const nSim::tModel& model : nSim::kModels) {
    for (const tStep step : {tStep::kLoad, tStep::kAttach, tStep::kAcquisition, tStep::kEEPROMCommand,
                             tStep::kSelfCalibration, tStep::kExternalCalibration, tStep::kUnload}) {
      scenarios.push_back({model, step});
    }
  }
  return scenarios;
}

testing::AssertionResult isSameImage(const nSim::tEEPROMImage& image, const nSim::tEEPROMImage& expected) {
  const auto difference = std::mismatch(image.bytes.begin(), image.bytes.end(), expected.bytes.begin());
  if (image.bytes.size() == expected.bytes.size() && difference.first == image.bytes.end()) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure() << "the EEPROM differs from byte " << difference.first - image.bytes.begin();
}

// What a calibrated input must read, and what no uncalibrated one does: the boards leave the factory some per cent out.
constexpr f64 kProbeVolts = 9;
constexpr f64 kCalibratedLimitVolts = 0.001;
// A calibration makes hundreds of requests; this many runs through it, spread evenly, keep the sweep short.
constexpr u64 kCalibrationRuns = 40;
// Free on both families: user data on one, a spare word below the shadow on the other.
constexpr u32 kQenxSpareAddress = 150;
constexpr u32 kLarxSpareAddress = 32;
constexpr u32 kChecksumAddress = 0;
const std::u16string kDefaultPassword = u"ZV";

// Refuses each platform allocation of one step of a board's life in turn; the rest of that life goes without failures.
// Every run must end in an error status or a right result, give back every block, handle and reservation, and leave the
// board such that the same step then works.
class AllocationSweep : public tDeviceTest, public testing::WithParamInterface<tScenario> {
 protected:
  AllocationSweep() : model(GetParam().model), step(GetParam().step), board(plugIn(model)) {}

  struct tRun {
    // Not under failure; the work finds the world as a fault-free life would leave it.
    std::function<void()> prepare = [] {};
    // Answers whether it reported a failure; the status may say so as well.
    std::function<bool()> work;
    // After a run that reported nothing.
    std::function<void()> expectRight;
    // After a run that reported a failure.
    std::function<void()> expectIntact = [] {};
    // Not under failure; takes the world back to where prepare found it.
    std::function<void()> undo = [] {};
  };

  // Refuses request n, then 1 + stride on, until a run needs fewer requests than that.
  void sweep(const tRun& run, u64 stride = 1) {
    for (u64 n = 1;; n += stride) {
      SCOPED_TRACE(testing::Message() << model.name << ", " << nameOf(step) << ": allocation request " << n
                                      << " refused");
      const u64 blocks = tHeapMonitor::getLiveBlockCount();
      const u32 handles = openHandlesOf(board);
      run.prepare();
      ASSERT_TRUE(isClean(status));
      const u64 before = tHeapMonitor::getRequestCount();
      tHeapMonitor::failRequest(n);
      const bool hasFailed = run.work() || status.isFatal();
      const bool wasRefused = tHeapMonitor::getRequestCount() - before >= n;
      tHeapMonitor::failRequest(0);
      if (hasFailed) {
        EXPECT_TRUE(wasRefused) << "an error without a refusal: " << status.toString();
        status.clear();
        run.expectIntact();
      } else {
        run.expectRight();
      }
      run.undo();
      expectNothingHeld(blocks, handles);
      if (HasFailure() || !wasRefused) return;

      run.prepare();
      EXPECT_FALSE(run.work()) << "the same work fails again";
      EXPECT_TRUE(isClean(status)) << "the same work fails again";
      run.expectRight();
      run.undo();
      expectNothingHeld(blocks, handles);
      if (HasFailure()) return;
    }
  }

  // As many requests as a fault-free run makes.
  u64 countRequests(const tRun& run) {
    run.prepare();
    const u64 before = tHeapMonitor::getRequestCount();
    run.work();
    const u64 count = tHeapMonitor::getRequestCount() - before;
    run.undo();
    return count;
  }

  void expectNothingHeld(u64 blocks, u32 handles) {
    EXPECT_EQ(tHeapMonitor::getLiveBlockCount(), blocks) << "platform memory has leaked";
    EXPECT_EQ(openHandlesOf(board), handles) << "a handle of the board is left open";
    nKTWUL100::tResourcePool& pool = *nKTWUL100::tResourcePool::instance(status);
    if (device == nullptr) {
      EXPECT_TRUE(pool.isEmpty()) << "a resource of a gone device is still in the pool";
    } else {
      // The whole device can be had only while none of its resources is reserved.
      const nKTWUL100::tGUIDIdentifier wholeDevice{device->getGUID()};
      pool.reserveResource(wholeDevice, nullptr, status);
      EXPECT_TRUE(isClean(status)) << "a resource of the device is still reserved";
      pool.releaseResource(wholeDevice, nullptr, status);
    }
    status.clear();
  }

  void load() {
    ASSERT_TRUE(dllEntryPoint(nullptr, kProcessAttach, nullptr));
    takePackageEvents();
  }
  void unload() {
    dllEntryPoint(nullptr, kProcessDetach, nullptr);
    takePackageEvents();
  }

  void attach() { device = &install(board); }
  void detach() {
    uninstall(*device);
    device = nullptr;
  }

  // Each input reads kProbeVolts; answers the worst error.
  f64 measureError() {
    if (status.isFatal()) return INFINITY;
    std::vector<u32> channels(model.inputCount);
    std::iota(channels.begin(), channels.end(), 0);
    for (const u32 channel : channels) board.connectVoltage(channel, kProbeVolts);
    const nHost::tAcquisitionRequest request{channels, 102400, 2048};
    const auto& caps = capsOf(board);
    std::vector<i32> samples;
    f64 voltsPerUnit = 0;
    if (model.family == nSim::tFamily::kQenx) {
      nHost::tQenxAcquisition task(device->getGUID(), caps, request, status);
      task.reserve(status);
      samples = task.acquire(status);
      voltsPerUnit = task.kVoltsPerSampleUnit;
    } else {
      nHost::tLarxAcquisition task(device->getGUID(), caps, request, nHost::tLarxAcquisition::k10VoltRange, status);
      task.reserve(status);
      samples = task.acquire(status);
      voltsPerUnit = task.voltsPerSampleUnit;
    }
    if (status.isFatal()) return INFINITY;
    EXPECT_EQ(samples.size(), channels.size() * request.scanCount);
    f64 worst = 0;
    for (std::size_t position = 0; position < channels.size(); ++position) {
      const nHost::tReading reading = nHost::analyse(samples, {voltsPerUnit, request.rate, channels.size(), position});
      worst = std::max(worst, std::abs(reading.volts - kProbeVolts));
    }
    return worst;
  }
  void expectCalibrated() {
    EXPECT_LE(measureError(), kCalibratedLimitVolts);
    EXPECT_TRUE(isClean(status));
    status.clear();
  }

  void reset() { device->getClient(status)->reset(status); }

  void withManager(const std::function<void(nKTCAL100::iCalibrationManager&)>& work) {
    auto* broker = device->getInterface<nKTCAL100::iCalibrationManagerBroker>(status);
    if (broker == nullptr) return;
    if (auto* manager = broker->acquireCalibrationManager(status)) work(*manager);
    runAnyway(status, [&](tStatus2& own) { broker->releaseCalibrationManager(own); });
  }
  void selfCalibrate() {
    withManager([&](nKTCAL100::iCalibrationManager& manager) { manager.selfCalibrate(status); });
  }
  // Against kProbeVolts on every input. As a careful caller does, it ends the calibration whatever happened, and
  // stores it only if everything went well.
  void calibrateExternally() {
    for (u32 channel = 0; channel < model.inputCount; ++channel) board.connectVoltage(channel, kProbeVolts);
    withManager([&](nKTCAL100::iCalibrationManager& manager) {
      nKTCAL100::tCalibrationHandle handle = 1;
      manager.initializeExternalCalibration(kDefaultPassword, handle, status);
      OrvelVIBCalAdjustAI(&manager, kProbeVolts, &status);
      tStatus2 closing;
      manager.closeExternalCalibration(status.isFatal() ? nKTCAL100::kEndCalCancel : nKTCAL100::kEndCalCommit, handle,
                                       closing);
      status.merge(closing);
    });
  }

  // Opens the EEPROM, writes a word and the checksum, and answers the word as read back.
  u32 writeSpareWord(u32 value) {
    if (model.family == nSim::tFamily::kQenx) {
      tEEPROMQenxRuntimeManager eeprom({}, device->getGUID(), status);
      eeprom.open(status);
      eeprom.writeU32(kQenxSpareAddress, value, status);
      eeprom.writeChecksum(kChecksumAddress, status);
      const u32 read = eeprom.readU32(kQenxSpareAddress, status);
      eeprom.close(status);
      return read;
    }
    tEEPROMLarxRuntimeManager eeprom({}, device->getGUID(), status);
    eeprom.open(status);
    eeprom.writeU32(kLarxSpareAddress, value, true, status);
    eeprom.writeChecksum(kChecksumAddress, status);
    const u32 read = eeprom.readU32(kLarxSpareAddress, true, status);
    eeprom.close(status);
    return read;
  }
  u32 spareAddress() const { return model.family == nSim::tFamily::kQenx ? kQenxSpareAddress : kLarxSpareAddress; }

  const nSim::tModel model;
  const tStep step;
  nSim::tBoard& board;
  tInstalledDevice* device = nullptr;
};

TEST_P(AllocationSweep, EveryRunEndsInAnErrorOrARightResultAndLeavesNothingBehind) {
  // Calibrated once, so that a right acquisition can be told from a wrong one.
  attach();
  const nSim::tEEPROMImage factory = board.getEEPROM();
  selfCalibrate();
  ASSERT_TRUE(isClean(status));
  const nSim::tEEPROMImage calibrated = board.getEEPROM();

  switch (step) {
    case tStep::kLoad:
      detach();
      unload();
      sweep({.work = [&] { return !dllEntryPoint(nullptr, kProcessAttach, nullptr); },
             .expectRight =
                 [&] {
                   attach();
                   expectCalibrated();
                   detach();
                 },
             .undo = [&] { unload(); }});
      load();
      break;

    case tStep::kAttach:
      detach();
      sweep({.work =
                 [&] {
                   attach();
                   return false;
                 },
             .expectRight = [&] { expectCalibrated(); },
             .undo = [&] { detach(); }});
      break;

    case tStep::kAcquisition: {
      f64 error = INFINITY;
      sweep({.work =
                 [&] {
                   error = measureError();
                   return false;
                 },
             .expectRight = [&] { EXPECT_LE(error, kCalibratedLimitVolts); },
             .expectIntact = [&] { EXPECT_TRUE(isSameImage(board.getEEPROM(), calibrated)); }});
      break;
    }

    case tStep::kEEPROMCommand: {
      u32 value = 0x5EED0000;
      u32 read = 0;
      sweep({.prepare = [&] { ++value; },
             .work =
                 [&] {
                   read = writeSpareWord(value);
                   return false;
                 },
             .expectRight =
                 [&] {
                   EXPECT_EQ(read, value);
                   const nSim::tEEPROMImage image = board.getEEPROM();
                   EXPECT_EQ(image.get(spareAddress()), value);
                   EXPECT_TRUE(image.hasValidChecksum());
                 }});
      break;
    }

    case tStep::kSelfCalibration:
    case tStep::kExternalCalibration: {
      // Each run starts from the factory's constants, so that only a calibration that worked passes.
      f64 factoryError = 0;
      const tRun run{
          .prepare =
              [&] {
                board.setEEPROM(factory);
                reset();
                factoryError = measureError();
              },
          .work =
              [&] {
                step == tStep::kSelfCalibration ? selfCalibrate() : calibrateExternally();
                return false;
              },
          .expectRight =
              [&] {
                EXPECT_TRUE(board.getEEPROM().hasValidChecksum());
                expectCalibrated();
              },
          // Either nothing was stored and the old constants stay in force, or the failure came after a whole store.
          .expectIntact =
              [&] {
                const nSim::tEEPROMImage image = board.getEEPROM();
                if (isSameImage(image, factory)) {
                  EXPECT_NEAR(measureError(), factoryError, kCalibratedLimitVolts)
                      << "the old constants are not in force";
                  EXPECT_TRUE(isClean(status));
                  return;
                }
                EXPECT_TRUE(image.hasValidChecksum()) << "a failed calibration stored a part of its constants";
                reset();
                expectCalibrated();
              }};
      sweep(run, std::max<u64>(1, countRequests(run) / kCalibrationRuns));
      break;
    }

    case tStep::kUnload: {
      detach();
      unload();
      const u64 unloadedBlocks = tHeapMonitor::getLiveBlockCount();
      load();
      sweep({.prepare =
                 [&] {
                   attach();
                   expectCalibrated();
                 },
             .work =
                 [&] {
                   detach();
                   unload();
                   return false;
                 },
             .expectRight = [&] { EXPECT_EQ(tHeapMonitor::getLiveBlockCount(), unloadedBlocks); },
             .undo = [&] { load(); }});
      break;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(, AllocationSweep, testing::ValuesIn(allScenarios()), testNameOf);

}  // namespace
}  // namespace nKTVIBR100
