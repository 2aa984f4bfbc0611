#pragma once

#include <algorithm>
#include <cctype>

#include "host/tLarxAcquisition.h"
#include "host/tLarxGeneration.h"
#include "host/tQenxAcquisition.h"
#include "tests/calibration/tManagerTest.h"

namespace nKTVIBR100 {

// Every model but the PCI-QenA, which differs from the PXI-QenA only in routes that touch no register.
inline constexpr std::array kSweptModels{nSim::kPXIQenA, nSim::kPCIQenB, nSim::kPXILarA, nSim::kPXILarB};

// A test's name for a model and what is done to it, in the letters and digits that a name may have.
inline std::string testNameOf(const nSim::tModel& model, std::string_view what) {
  std::string name = std::string(model.name) + "_" + std::string(what);
  std::replace_if(
      name.begin(), name.end(), [](char each) { return std::isalnum(each) == 0; }, '_');
  return name;
}

// For as long as it lives, the step that a sweep is at is named in every way that the test can end badly: a failed
// expectation, a crash, or a sanitizer's report.
class tSweepStep {
 public:
  explicit tSweepStep(const std::string& step);

 private:
  testing::ScopedTrace _trace;
};

// Puts one board after another through the same harm, each new board with the same seed, so that a run that is not
// harmed tells what every other should have ended in.
class tSweepTest : public tManagerTest {
 protected:
  // A board as start() leaves it, but as the same board each time.
  void begin(const nSim::tModel& model) {
    start(model);
    if (!isClean(status)) ADD_FAILURE() << model.name << " did not come up: " << status.toString();
  }
  void end() {
    uninstall(*device);
    unplug(*board);
    board = nullptr;
  }
  // With a new driver and a new calibration manager; reports through `status`.
  void attachAgain() {
    uninstall(*device);
    device = &install(*board);
    broker = device->getInterface<nKTCAL100::iCalibrationManagerBroker>(status);
    manager = broker != nullptr ? broker->acquireCalibrationManager(status) : nullptr;
  }

  // The code of the driver's self-test.
  i32 selfTest() {
    tStatus2 own;
    if (auto* client = device->getClient(own)) client->selfTest(own);
    return own.getCode();
  }
  // The code of a short acquisition on input 0, from reserve to uncommit.
  i32 acquire() {
    tStatus2 own;
    const nHost::tAcquisitionRequest request{{0}, 51200, 256};
    if (isLarx) {
      nHost::tLarxAcquisition task(device->getGUID(), capsOf(*board), request, nHost::tLarxAcquisition::k10VoltRange,
                                   own);
      return run(task, own);
    }
    nHost::tQenxAcquisition task(device->getGUID(), capsOf(*board), request, own);
    return run(task, own);
  }

  // The code of a short generation on output 0, from reserve to uncommit.
  i32 generate() {
    tStatus2 own;
    nHost::tLarxGeneration task(device->getGUID(), capsOf(*board), {0, 25600, std::vector(400, 1.0)}, own);
    task.reserve(own);
    task.generate(own);
    return own.getCode();
  }
  // The self-test, an acquisition and any generation all give this code: 0 on a board that works, the code of a bad
  // checksum on one whose EEPROM is broken.
  void expectAllToGive(i32 code) {
    EXPECT_EQ(selfTest(), code) << "the self-test";
    EXPECT_EQ(acquire(), code) << "an acquisition";
    if (board->getModel().outputCount > 0) {
      EXPECT_EQ(generate(), code) << "a generation";
    }
  }

 private:
  static i32 run(nHost::tAcquisition& task, tStatus2& status) {
    task.reserve(status);
    const std::size_t count = task.acquire(status).size();
    if (status.isNotFatal() && count != 256) ADD_FAILURE() << "an acquisition brought " << count << " scans, not 256";
    return status.getCode();
  }
};

}  // namespace nKTVIBR100
