#include "drivers/tDriverInitializer.h"

#include "caps/deviceCaps.h"
#include "core/controlCodes.h"
#include "drivers/tKernelCapabilities.h"

namespace nKTVIBR100 {

void tDriverInitializer::initialize(nKTWUL100::tDriverProxy& proxy, tStatus2& status) {
  const nKTVIBCAPS100::tCaps* caps = findCapsOfDevice(proxy.getDeviceGUID(), status);
  if (caps == nullptr) return;
  tKernelCapabilities record;
  nKTWUL100::tFixedSizeControlParameterBlock block(record.fillFromCaps(caps, status), status);
  record.writeExternal(block, status);

  if (status.isNotFatal()) prepareBoard(proxy, *caps, status);
  proxy.control(kDriverControlCreateHardware, &block, nullptr, status);
  proxy.control(kDriverControlRegister, nullptr, nullptr, status);
  if (status.isNotFatal()) finishDevice(proxy.getDeviceGUID(), status);
}

}  // namespace nKTVIBR100
