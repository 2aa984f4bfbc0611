#pragma once

#include <string>

#include "platform/broker/tGUID.h"
#include "platform/framework/controlBlocks.h"

namespace nKTWUL120 {

using nKTKLM100::tGUID;
using nKTWUL100::iControlParameterBlock;
using nKTZEK100::tStatus2;

// The way to a device's driver, from any ordinary thread. It may outlive the device: requests then give
// kErrorDeviceNotFound.
class PLATFORM_API iDriverProxy : public tHeapObject {
 public:
  virtual ~iDriverProxy() = default;
  virtual void control(u32 code, iControlParameterBlock* in, iControlParameterBlock* out, tStatus2& status) = 0;
  virtual std::unique_ptr<iDriverProxy> clone(tStatus2& status) const = 0;
  // Where the device's runtimes live; empty for this machine.
  virtual std::string getHostName(tStatus2& status) const = 0;
  virtual tGUID getDeviceGUID() const = 0;
};

class PLATFORM_API tDriverProxy final : public iDriverProxy {
 public:
  explicit tDriverProxy(const tGUID& device) : _device(device) {}

  void control(u32 code, iControlParameterBlock* in, iControlParameterBlock* out, tStatus2& status) override;
  std::unique_ptr<iDriverProxy> clone(tStatus2& status) const override;
  std::string getHostName(tStatus2& status) const override;
  tGUID getDeviceGUID() const override { return _device; }

 private:
  tGUID _device;
};

// A device as its client meets it.
class PLATFORM_API iDeviceObject {
 public:
  virtual std::unique_ptr<iDriverProxy> createDriverProxy(tStatus2& status) const = 0;
  virtual tGUID getGUID() const = 0;

 protected:
  ~iDeviceObject() = default;
};

// The application's handle on one device.
class PLATFORM_API iDriverClient : public nKTKLM100::tBrokerClass<iDriverClient> {
 public:
  virtual void attach(const iDeviceObject& device, tStatus2& status) = 0;
  virtual void selfTest(tStatus2& status) = 0;
  virtual void reset(tStatus2& status) = 0;
  // An object that the caller can cast to the interface; null when the client does not offer it.
  virtual nKTKLM100::tObject* getInterface(const nKTKLM100::tClass& interfaceClass, tStatus2& status) = 0;
};

}  // namespace nKTWUL120

namespace nKTWUL100 {

using nKTWUL120::tDriverProxy;

// One for each device. Its calls never overlap with each other or with those of the device's supervisors.
class PLATFORM_API iDriver : public nKTKLM100::tBrokerClass<iDriver> {
 public:
  virtual void attach(const nKTKLM100::tGUID& device, i32 deviceNumber, tStatus2& status) = 0;
  virtual void control(u32 code, iControlParameterBlock* in, iControlParameterBlock* out, tStatus2& status) = 0;
};

// Brings an attached device into service.
class PLATFORM_API iDriverInitializer : public nKTKLM100::tBrokerClass<iDriverInitializer> {
 public:
  virtual void initialize(tDriverProxy& proxy, tStatus2& status) = 0;
};

class PLATFORM_API iDriverClientCompatibilityAdapter
    : public nKTKLM100::tBrokerClass<iDriverClientCompatibilityAdapter> {
 public:
  virtual void goOffline(tStatus2& status) = 0;
  virtual void goOnline(tStatus2& status) = 0;
};

// While one lives, the proxies of the device reach the driver. Its end waits for a request in progress.
class PLATFORM_API tDriverRegistration {
 public:
  tDriverRegistration(const nKTKLM100::tGUID& device, iDriver& driver, std::string hostName = {});
  ~tDriverRegistration();
  tDriverRegistration(const tDriverRegistration&) = delete;
  tDriverRegistration& operator=(const tDriverRegistration&) = delete;

 private:
  nKTKLM100::tGUID _device;
};

}  // namespace nKTWUL100
