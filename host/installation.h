#pragma once

#include <filesystem>

#include "platform/framework/tInstalledDevice.h"
#include "sim/models.h"

namespace nHost {

// The module's classes that serve the family, for a tInstalledDevice.
nKTWUL120::tDriverClasses driverClassesOf(nSim::tFamily family);

// A temporary driver directory with a bitstream for each Larx model: the made-up one that the simulated boards expect.
// It is the driver directory for as long as this object lives.
class tDriverDirectory {
 public:
  tDriverDirectory();
  ~tDriverDirectory();
  tDriverDirectory(const tDriverDirectory&) = delete;
  tDriverDirectory& operator=(const tDriverDirectory&) = delete;

  std::filesystem::path getBitstreamPath(const nSim::tModel& model) const;

 private:
  std::filesystem::path _path;
};

}  // namespace nHost
