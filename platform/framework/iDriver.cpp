#include "platform/framework/iDriver.h"

#include <map>
#include <mutex>

#include "platform/framework/statusCodes.h"
#include "platform/framework/tDeviceLock.h"

using nKTKLM100::tGUID;
using nKTZEK100::tStatus2;

namespace {

constexpr nKTZEK100::tOrigin kOrigin{nKTWUL100::kFrameworkComponent, "tDriverProxy"};

struct tDriverEntry {
  nKTWUL100::iDriver* driver = nullptr;
  std::string hostName;
};

std::mutex driversMutex;
std::map<tGUID, tDriverEntry> drivers;

tDriverEntry findDriver(const tGUID& device, tStatus2& status) {
  const std::lock_guard lock(driversMutex);
  const auto found = drivers.find(device);
  if (found == drivers.end()) kOrigin.raise(status, kErrorDeviceNotFound);
  return status.isFatal() ? tDriverEntry{} : found->second;
}

}  // namespace

namespace nKTWUL100 {

tDriverRegistration::tDriverRegistration(const tGUID& device, iDriver& driver, std::string hostName) : _device(device) {
  const std::lock_guard lock(driversMutex);
  drivers[device] = {&driver, std::move(hostName)};
}

tDriverRegistration::~tDriverRegistration() {
  const tDeviceLock deviceLock(_device);
  const std::lock_guard lock(driversMutex);
  drivers.erase(_device);
}

}  // namespace nKTWUL100

namespace nKTWUL120 {

void tDriverProxy::control(u32 code, iControlParameterBlock* in, iControlParameterBlock* out, tStatus2& status) {
  const nKTWUL100::tDeviceLock lock(_device);
  if (auto* driver = findDriver(_device, status).driver) driver->control(code, in, out, status);
}

std::unique_ptr<iDriverProxy> tDriverProxy::clone(tStatus2& status) const {
  return status.isFatal() ? nullptr : make<tDriverProxy>(&status.code(), _device);
}

std::string tDriverProxy::getHostName(tStatus2& status) const { return findDriver(_device, status).hostName; }

}  // namespace nKTWUL120
