/*
 * Keeps one Qenx board plugged in and installed for each test, and makes acquisition tasks for it.
 */
#pragma once

#include "host/tQenxAcquisition.h"
#include "tests/support/tDeviceTest.h"

namespace nKTVIBR100 {

// One Qenx board in service.
class tQenxTest : public tDeviceTest {
 protected:
  // The board must be declared before the device, as members are initialised in that order and
  // install needs a plugged board.
  explicit tQenxTest(const nSim::tModel& model = nSim::kPXIQenA) : board(plugInQenx(model)), device(install(board)) {}
  void SetUp() override { ASSERT_TRUE(isClean(status)); }

  // Not yet reserved.
  nHost::tQenxAcquisition makeTask(nHost::tAcquisitionRequest request = {{0}, 51200, 256}) {
    return {device.getGUID(), capsOf(board), std::move(request), status};
  }

  void expectToAcquire() {
    auto task = makeTask();
    task.reserve(status);
    // One channel times 256 scans.
    EXPECT_EQ(task.acquire(status).size(), 256U);
    EXPECT_TRUE(takeCode(status, 0));
  }

  nSim::tQenxBoard& board;
  tInstalledDevice& device;
};

}  // namespace nKTVIBR100
