#include "drivers/tDriverClient.h"

#include "calibration/larx/tCalibrationManagerLarx.h"
#include "calibration/qenx/tCalibrationManagerQenx.h"
#include "core/controlCodes.h"
#include "core/tModuleStatic.h"
#include "core/version.h"
#include "primitives/larx/tEEPROMCalMapLarx.h"
#include "primitives/qenx/tEEPROMCalMapQenx.h"

namespace nKTVIBR100 {
namespace {

constexpr const char* kDriverName = "KT-ACQ";

tRegistered<tDriverClientQenA, tDriverClientLarx> registration;

}  // namespace

void tDriverClient::attach(const nKTWUL120::iDeviceObject& device, tStatus2& status) {
  if (status.isFatal()) return;
  _device = device.getGUID();
  _proxy = device.createDriverProxy(status);

  nKTWUL100::tFixedSizeControlParameterBlock productID(sizeof(u32), status);
  if (requireDevice(status)) _proxy->control(kDriverControlGetProductID, nullptr, &productID, status);
  _caps = nKTVIBCAPS100::findCaps(productID.readU32(status), status);
  if (status.isFatal()) _proxy.reset();
}

void tDriverClient::selfTest(tStatus2& status) { control(kDriverControlSelfTest, status); }

void tDriverClient::reset(tStatus2& status) { control(kDriverControlReset, status); }

tObject* tDriverClient::getInterface(const nKTKLM100::tClass& interfaceClass, tStatus2& status) {
  const bool isOffered = interfaceClass == iDriverClientCompatibilityAdapter::staticGetClass(status.code()) ||
                         interfaceClass == iCalibrationManagerBroker::staticGetClass(status.code()) ||
                         interfaceClass == iNetworkVersion::staticGetClass(status.code());
  return isOffered && status.isNotFatal() ? this : nullptr;
}

void tDriverClient::goOffline(tStatus2& status) { control(kDriverControlGoOffline, status); }

void tDriverClient::goOnline(tStatus2& status) { control(kDriverControlGoOnline, status); }

nKTCAL100::iCalibrationManager* tDriverClient::acquireCalibrationManager(tStatus2& status) {
  if (!requireDevice(status)) return nullptr;
  if (!_calibrationManager) createCalibration(status);
  if (status.isFatal()) destroyCalibration();
  return _calibrationManager.get();
}

void tDriverClient::releaseCalibrationManager(tStatus2& status) {
  if (status.isNotFatal()) destroyCalibration();
}

u32 tDriverClient::getCurrentVersion(u32* out) const {
  i32 dropped = 0;
  const u32 version = nKTVIBR100::getCurrentVersion(dropped).packed;
  if (out != nullptr) *out = version;
  return version;
}

// A remote caller must match the version exactly.
u32 tDriverClient::getOldestCompatibleVersion(u32* out) const { return getCurrentVersion(out); }

std::string& tDriverClient::getDriverName(std::string& out) const { return out = kDriverName; }

bool tDriverClient::requireDevice(tStatus2& status) const {
  if (!_proxy) _origin.raise(status, kErrorNullPointer);
  return status.isNotFatal();
}

void tDriverClient::control(u32 code, tStatus2& status) {
  if (requireDevice(status)) _proxy->control(code, nullptr, nullptr, status);
}

void tDriverClient::destroyCalibration() {
  _calibrationManager.reset();
  _calibrationMap.reset();
}

void tDriverClientQenA::createCalibration(tStatus2& status) {
  createCalibrationOf<tEEPROMCalMapQenx, tCalibrationManagerQenx>(status);
}

void tDriverClientLarx::createCalibration(tStatus2& status) {
  createCalibrationOf<tEEPROMCalMapLarx, tCalibrationManagerLarx>(status);
}

}  // namespace nKTVIBR100
