/*
 * Picks the driver class names for a board family, and gives the module a temporary directory of
 * bitstream files. The files are written before setKTACQDirName names the directory, and the name
 * is cleared before they are deleted, so the name does not point at a directory that is still
 * being filled or already gone.
 */
#include "host/installation.h"

#include <fstream>

#include "caps/tCaps.h"
#include "platform/config/installation.h"
#include "sim/tLarxBoard.h"

namespace nHost {

nKTWUL120::tDriverClasses driverClassesOf(nSim::tFamily family) {
  const std::string suffix = family == nSim::tFamily::kQenx ? "QenA" : "Larx";
  return {.driver = "nKTVIBR100::tDriver" + suffix,
          .initializer = "nKTVIBR100::tDriverInitializer" + suffix,
          .client = "nKTVIBR100::tDriverClient" + suffix};
}

// A failure here shows when an initializer cannot open its file.
tDriverDirectory::tDriverDirectory() {
  std::error_code ignored;
  _path = std::filesystem::temp_directory_path(ignored) /
          ("ziderav-" + nKTKLM100::tGUID(oskGenerateGUID(nullptr)).toString());
  for (const nSim::tModel& model : nSim::kLarxModels) {
    const std::vector<u8> bitstream = nSim::tLarxBoard(model).getExpectedBitstream();
    // An ofstream does not create directories, so the fpgafiles level has to exist before the
    // first file is opened.
    std::filesystem::create_directories(getBitstreamPath(model).parent_path(), ignored);
    std::ofstream(getBitstreamPath(model), std::ios::binary) << std::string(bitstream.begin(), bitstream.end());
  }
  nKTYOP100::setKTACQDirName(_path.string() + '/');
}

tDriverDirectory::~tDriverDirectory() {
  nKTYOP100::setKTACQDirName({});
  std::error_code ignored;
  std::filesystem::remove_all(_path, ignored);
}

std::filesystem::path tDriverDirectory::getBitstreamPath(const nSim::tModel& model) const {
  // The model must be one that findCaps knows, because its result is dereferenced at once.
  nKTZEK100::tStatus2 status;
  return _path / "fpgafiles" / nKTVIBCAPS100::findCaps(model.productID, status)->fpgaFileName;
}

}  // namespace nHost
