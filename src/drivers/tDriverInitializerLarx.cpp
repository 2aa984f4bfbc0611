#include <array>

#include "core/controlCodes.h"
#include "core/tModuleStatic.h"
#include "drivers/tDriverInitializer.h"
#include "drivers/tFPGADownloaderLarx.h"
#include "platform/config/installation.h"

namespace nKTVIBR100 {
namespace {

constexpr tOrigin kOrigin{kComponentName, "tDriverInitializerLarx"};
constexpr std::size_t kPathRoom = 1024;

std::string findBitstream(const char* fileName, tStatus2& status) {
  const std::string tail = std::string("fpgafiles/") + fileName;
  std::array<char, kPathRoom> directory{};
  nKTYOP100::copyKTACQDirName(kPathRoom - std::min(tail.size(), kPathRoom), directory.data(), &status.code());
  return directory.data() + tail;
}

tOwnedBus openBus(nKTWUL100::tDriverProxy& proxy, tStatus2& status) {
  nKTWUL100::tFixedSizeControlParameterBlock answer(sizeof(u32), status);
  proxy.control(kDriverControlGetBusHandle, nullptr, &answer, status);
  const u32 deviceNumber = answer.readU32(status);
  if (deviceNumber == kNoDeviceNumber) kOrigin.raise(status, kErrorInvalidDevice);
  if (status.isFatal()) return nullptr;
  tOwnedBus bus(busNewBusObject(deviceNumber, &status.code()));
  if (!bus) kOrigin.raise(status, kErrorOutOfMemory);
  return bus;
}

class tDriverInitializerLarx final : public tBrokerClass<tDriverInitializerLarx, tDriverInitializer> {
 public:
  static constexpr const char* kClassName = "nKTVIBR100::tDriverInitializerLarx";

 private:
  // The FPGA holds nothing after power-up.
  void prepareBoard(nKTWUL100::tDriverProxy& proxy, const nKTVIBCAPS100::tCaps& caps, tStatus2& status) override {
    if (caps.fpgaFileName == nullptr) return kOrigin.raise(status, kErrorNullPointer);
    const std::string path = findBitstream(caps.fpgaFileName, status);
    const tOwnedBus bus = openBus(proxy, status);
    if (status.isFatal()) return;
    tFPGADownloaderLarx downloader(*bus, status);
    downloader.readFile(path, status);
    downloader.download(status);
  }
};

tRegistered<tDriverInitializerLarx> registration;

}  // namespace
}  // namespace nKTVIBR100
