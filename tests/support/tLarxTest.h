#pragma once

#include "host/tLarxAcquisition.h"
#include "host/tLarxGeneration.h"
#include "tests/support/tDeviceTest.h"

namespace nKTVIBR100 {

// One Larx board in service.
class tLarxTest : public tDeviceTest {
 protected:
  explicit tLarxTest(const nSim::tModel& model = nSim::kPXILarA) : board(plugInLarx(model)), device(install(board)) {}
  void SetUp() override { ASSERT_TRUE(isClean(status)); }

  // Neither is reserved yet. The defaults can run side by side.
  nHost::tLarxAcquisition makeAcquisition(nHost::tAcquisitionRequest request = {{0}, 51200, 256},
                                          u32 rangeCode = nHost::tLarxAcquisition::k10VoltRange) {
    return {device.getGUID(), capsOf(board), std::move(request), rangeCode, status};
  }
  nHost::tLarxGeneration makeGeneration(nHost::tGenerationRequest request = {0, 25600, std::vector(400, 1.0), 5}) {
    return {device.getGUID(), capsOf(board), std::move(request), status};
  }

  // Takes a reserved generation to where it runs.
  void launch(nHost::tLarxGeneration& task) {
    task.commit(status);
    task.write(status);
    task.start(status);
  }

  nSim::tLarxBoard& board;
  tInstalledDevice& device;
};

}  // namespace nKTVIBR100
