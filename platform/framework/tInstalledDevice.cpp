/*
 * Puts one device into service under a freshly generated GUID and takes it out again. Bring-up
 * finds the device by number, sets up its configuration, attaches the driver and registers it,
 * then runs the initializer through a proxy if asked. The client is made separately, on first
 * request.
 */
#include "platform/framework/tInstalledDevice.h"

#include "platform/framework/tDeviceLock.h"
#include "platform/os/iDeviceTree.h"

namespace nKTWUL120 {

using nKTKLM100::createByName;

tInstalledDevice::tInstalledDevice(tDeviceDescription description, tStatus2& status, tBringUp bringUp)
    : _description(std::move(description)), _device(oskGenerateGUID(&status.code())) {
  attach(status);
  if (bringUp == kRunInitializer) runInitializer(status);
  // The destructor still runs after a failed bring-up; its second uninstall finds everything
  // empty.
  if (status.isFatal()) uninstall();
}

void tInstalledDevice::attach(tStatus2& status) {
  iDevice* device = iDeviceTree::getDeviceTree()->getDevice(_description.deviceNumber, &status.code());
  if (status.isFatal()) return;
  const u32 productID = device->getAttribute(iDevice::kAttributeProductID, &status.code());
  _configuration.emplace(_device, nKTBAZ100::tCaseInsensitiveWString(_description.name),
                         nKTPEF100::tDeviceEntry{{{nKTPEF100::kPropertyProductID, productID}}}, status);

  _driver = createByName<nKTWUL100::iDriver>(_description.classes.driver, status.code());
  if (_driver) _driver->attach(_device, static_cast<i32>(_description.deviceNumber), status);
  if (status.isNotFatal()) _registration.emplace(_device, *_driver, _description.hostName);
}

void tInstalledDevice::uninstall() {
  // The client goes first, because its calibration manager has a last request for the driver.
  _client.reset();
  const nKTWUL100::tDeviceLock lock(_device);
  // The registration was given the driver by reference, so it goes while the driver still exists.
  _registration.reset();
  _driver.reset();
  _configuration.reset();
}

void tInstalledDevice::runInitializer(tStatus2& status) {
  const auto initializer = createByName<nKTWUL100::iDriverInitializer>(_description.classes.initializer, status.code());
  tDriverProxy proxy(_device);
  if (initializer) initializer->initialize(proxy, status);
}

iDriverClient* tInstalledDevice::getClient(tStatus2& status) {
  if (!_client) {
    _client = createByName<iDriverClient>(_description.classes.client, status.code());
    if (_client) _client->attach(*this, status);
    // A client that failed to attach is dropped, so the next call tries again. One from an earlier
    // call is dropped too if the status comes in fatal.
    if (status.isFatal()) _client.reset();
  }
  return status.isFatal() ? nullptr : _client.get();
}

std::unique_ptr<iDriverProxy> tInstalledDevice::createDriverProxy(tStatus2& status) const {
  return tDriverProxy(_device).clone(status);
}

}  // namespace nKTWUL120
