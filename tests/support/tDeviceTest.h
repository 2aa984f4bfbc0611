#pragma once

#include <functional>
#include <optional>

#include "caps/tCaps.h"
#include "host/installation.h"
#include "host/tTask.h"
#include "tests/support/tBoardTest.h"

namespace nKTVIBR100 {

using nKTWUL120::tInstalledDevice;

// Runs a test with simulated boards in service. It fails if a resource is still in the pool once they have gone.
class tDeviceTest : public tBoardTest {
 protected:
  ~tDeviceTest() override;

  struct tInstallOptions {
    std::string name = "Dev1";
    std::string hostName{};
    tInstalledDevice::tBringUp bringUp = tInstalledDevice::kRunInitializer;
    // Leaves a Larx board as it is, whether its FPGA is loaded or not.
    bool keepsPower = false;
  };

  // Reports through `status`. Unless told otherwise, a Larx board is power-cycled first, so that it needs its download.
  tInstalledDevice& install(nSim::tBoard& board, const tInstallOptions& options);
  tInstalledDevice& install(nSim::tBoard& board) { return install(board, {}); }
  void uninstall(const tInstalledDevice& device);
  // Installs and uninstalls the board once for each allocation that doing so makes, with that one failing: each
  // failure must be reported and leave nothing of the board open.
  void expectEveryFailedAllocationToBeReported(nSim::tBoard& board);

  // A driver control code; reports through `status`.
  void send(const tInstalledDevice& device, u32 code, nKTWUL100::iControlParameterBlock* in = nullptr,
            nKTWUL100::iControlParameterBlock* out = nullptr);

  // Holds each named resource of the device as a task would, and answers the names in the order in which the holders
  // are evicted by `takeAway`.
  std::vector<std::string> evictionOrder(const tInstalledDevice& device, std::initializer_list<const char*> names,
                                         const std::function<void()>& takeAway);

  static const nKTVIBCAPS100::tCaps& capsOf(const nSim::tBoard& board);
  const nHost::tDriverDirectory& driverDirectory();

 private:
  std::optional<nHost::tDriverDirectory> _driverDirectory;
  std::list<tInstalledDevice> _devices;
};

// Gives a running task's controller and event generator their hardware back: after their cleanup and unbind, as a
// take-down does, or out of order while the task still runs. Each unreserve answers 0 in order and -223006 out of it.
void giveBackController(const nHost::tTask& task,
                        std::initializer_list<const nKTWUL100::tPrimitiveSettings*> controllerAndEvents,
                        bool isOutOfOrder);

}  // namespace nKTVIBR100
