#pragma once

#include <optional>

#include "platform/config/tPEWConfiguration.h"
#include "platform/framework/iDriver.h"

namespace nKTWUL120 {

// The classes that serve a family of boards, by their broker names.
struct tDriverClasses {
  std::string driver;
  std::string initializer;
  std::string client;
};

struct tDeviceDescription {
  // As a tDeviceSlot answers it; the slot must outlive the installed device.
  u32 deviceNumber;
  std::string name;
  tDriverClasses classes;
  // Where the device's runtimes live; empty for this machine.
  std::string hostName{};
};

// The host's side of the framework: the device is in service for as long as this object lives, under a new GUID. Its
// end evicts the runtimes that still hold something of the device. For one thread at a time.
class PLATFORM_API tInstalledDevice final : public iDeviceObject {
 public:
  // Without the initializer the driver is attached, and waits for control codes from a tDriverProxy.
  enum tBringUp { kRunInitializer, kAttachOnly };

  // A failure leaves nothing installed.
  tInstalledDevice(tDeviceDescription description, tStatus2& status, tBringUp bringUp = kRunInitializer);
  ~tInstalledDevice() { uninstall(); }

  void runInitializer(tStatus2& status);

  // Created and attached on first use; null on failure.
  iDriverClient* getClient(tStatus2& status);
  // One of the client's further interfaces; kErrorBadCast when it does not offer it.
  template <class Interface>
  Interface* getInterface(tStatus2& status) {
    iDriverClient* client = getClient(status);
    if (client == nullptr) return nullptr;
    auto* object = client->getInterface(Interface::staticGetClass(status.code()), status);
    return nKTKLM100::checkedCast<Interface>(object, status.code());
  }

  std::unique_ptr<iDriverProxy> createDriverProxy(tStatus2& status) const override;
  tGUID getGUID() const override { return _device; }

 private:
  void attach(tStatus2& status);
  void uninstall();

  tDeviceDescription _description;
  tGUID _device;
  std::optional<nKTPEF100::tConfiguredDevice> _configuration;
  std::unique_ptr<nKTWUL100::iDriver> _driver;
  std::optional<nKTWUL100::tDriverRegistration> _registration;
  std::unique_ptr<iDriverClient> _client;
};

}  // namespace nKTWUL120
