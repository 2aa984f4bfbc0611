#pragma once

#include <map>

#include "platform/broker/tGUID.h"
#include "platform/config/tCaseInsensitiveWString.h"
#include "platform/diagnostics/tStatus2.h"

// The hardware-configuration store: which devices this machine has. It lives in memory, and any thread may use it.

namespace nKTPEF100 {

using nKTKLM100::tGUID;
using nKTZEK100::tStatus2;

// The storage answers result codes of its own instead of taking a status; a negative one is a failure.
using tResult = i32;
constexpr tResult kResultOK = 0;
constexpr tResult kResultNoSuchDevice = static_cast<tResult>(0x80040309);
constexpr tResult kResultNoSuchProperty = static_cast<tResult>(0x8004030A);

constexpr u32 kPropertyProductID = 0x58C00010;

// What the store knows of one device.
struct PLATFORM_API tDeviceEntry {
  std::map<u32, u32> properties;

  tResult getProperty(u32 property, u32& value) const;
};

class PLATFORM_API IhixStorage {
 public:
  // Fills in a copy of the device's entry.
  virtual tResult findDevice(const tGUID& device, tDeviceEntry& entry) const = 0;

 protected:
  ~IhixStorage() = default;
};

class PLATFORM_API tDeviceConfiguration {
 public:
  // kErrorDeviceNotConfigured when no device has that name.
  virtual void getDeviceGuidByDeviceIdentifier(const nKTBAZ100::tCaseInsensitiveWString& name, tGUID& device,
                                               tStatus2& status) const = 0;

 protected:
  ~tDeviceConfiguration() = default;
};

// The store is one for the process and always up to date, so opening it costs nothing and need not be undone.
class PLATFORM_API tPEWConfiguration {
 public:
  // Null when the status holds an error.
  static tPEWConfiguration* initialize(std::nullptr_t, tStatus2& status);
  static void finalize(tPEWConfiguration*& configuration) { configuration = nullptr; }
  void enableHIXChangeDetection(tStatus2& /*status*/) {}

  virtual const IhixStorage& getStorage() const = 0;
  virtual const tDeviceConfiguration& getDeviceConfiguration() const = 0;

 protected:
  ~tPEWConfiguration() = default;
};

// The host's side: the device is in the store for as long as this object lives. A GUID or a name that is taken gives
// kErrorBadArgument.
class PLATFORM_API tConfiguredDevice {
 public:
  tConfiguredDevice(const tGUID& device, const nKTBAZ100::tCaseInsensitiveWString& name, tDeviceEntry entry,
                    tStatus2& status);
  ~tConfiguredDevice();
  tConfiguredDevice(const tConfiguredDevice&) = delete;
  tConfiguredDevice& operator=(const tConfiguredDevice&) = delete;

 private:
  tGUID _device;
  bool _isEntered;
};

}  // namespace nKTPEF100
