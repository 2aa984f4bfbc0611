#pragma once

#include "caps/tCaps.h"
#include "core/iEEPROMCalMap.h"
#include "platform/calibration/iCalibrationManager.h"
#include "platform/framework/iDriver.h"
#include "platform/framework/iNetworkVersion.h"

namespace nKTVIBR100 {

// The application's handle on a device of either family, for one thread at a time. Until it is attached, whatever needs
// the device gives kErrorNullPointer.
class ZIDERAV_API tDriverClient
    : public tBrokerClass<tDriverClient, nKTWUL120::iDriverClient, nKTWUL100::iDriverClientCompatibilityAdapter,
                          nKTCAL100::iCalibrationManagerBroker, nKTYORPCServer100::iNetworkVersion> {
 public:
  // Lets go of any earlier device. A failure leaves the client unattached. A calibration manager already handed out
  // stays, with the device that it was made for, until it is released: its caller may still hold it.
  void attach(const nKTWUL120::iDeviceObject& device, tStatus2& status) override;
  void selfTest(tStatus2& status) override;
  void reset(tStatus2& status) override;
  // Offers the three interfaces below.
  tObject* getInterface(const nKTKLM100::tClass& interfaceClass, tStatus2& status) override;

  void goOffline(tStatus2& status) override;
  void goOnline(tStatus2& status) override;

  // The same manager every time, until it is released.
  nKTCAL100::iCalibrationManager* acquireCalibrationManager(tStatus2& status) override;
  // The device goes back to its stored calibration.
  void releaseCalibrationManager(tStatus2& status) override;

  u32 getCurrentVersion(u32* out) const override;
  u32 getOldestCompatibleVersion(u32* out) const override;
  std::string& getDriverName(std::string& out) const override;

 protected:
  explicit tDriverClient(const char* className) : _origin(originOfClass(className)) {}

  // Each family names its two classes by a call to createCalibrationOf.
  virtual void createCalibration(tStatus2& status) = 0;
  template <class Map, class Manager>
  void createCalibrationOf(tStatus2& status) {
    _calibrationMap = make<Map>(&status.code());
    if (!_calibrationMap) return;
    _calibrationManager = make<Manager>(&status.code(), _device, _caps, _calibrationMap.get(), _proxy.get(), status);
  }

 private:
  ZIDERAV_INTERNAL bool requireDevice(tStatus2& status) const;
  ZIDERAV_INTERNAL void control(u32 code, tStatus2& status);
  ZIDERAV_INTERNAL void destroyCalibration();

  const tOrigin _origin;
  tGUID _device;
  const nKTVIBCAPS100::tCaps* _caps = nullptr;
  // The manager borrows the map.
  std::unique_ptr<iEEPROMCalMap> _calibrationMap;
  std::unique_ptr<nKTCAL100::iCalibrationManager> _calibrationManager;
  std::unique_ptr<nKTWUL120::iDriverProxy> _proxy;
};

class ZIDERAV_API tDriverClientQenA final : public tBrokerClass<tDriverClientQenA, tDriverClient> {
 public:
  static constexpr const char* kClassName = "nKTVIBR100::tDriverClientQenA";

  tDriverClientQenA() : tBrokerClass(kClassName) {}

 private:
  ZIDERAV_INTERNAL void createCalibration(tStatus2& status) override;
};

class ZIDERAV_API tDriverClientLarx final : public tBrokerClass<tDriverClientLarx, tDriverClient> {
 public:
  static constexpr const char* kClassName = "nKTVIBR100::tDriverClientLarx";

  tDriverClientLarx() : tBrokerClass(kClassName) {}

 private:
  ZIDERAV_INTERNAL void createCalibration(tStatus2& status) override;
};

}  // namespace nKTVIBR100
