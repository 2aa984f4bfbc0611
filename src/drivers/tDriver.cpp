/*
 * Runs one device on behalf of its control codes. Attaching finds the device and registers its
 * timers; creating the hardware builds the objects that operate it; registering publishes them to
 * the resource pool, the DMA registrar and the routing. Each stage needs the one before, and the
 * require methods check this from the members that the stages set. Tearing down starts by
 * unregistering, so that nobody holds an object when it goes. Offline, a reserved placeholder pool
 * stands in for the hardware.
 */
#include "drivers/tDriver.h"

#include <algorithm>

#include "core/controlCodes.h"
#include "core/tShareableCompositeTimerRegistrar.h"
#include "platform/os/iDeviceTree.h"

namespace nKTVIBR100 {
namespace {

using nKTTKRR100::tTKRCounterResource;
using nKTWUL100::tGUIDIdentifier;

// Shares its index with _counters, both when the counters are created and when they enter the
// pool.
constexpr std::array kCounterNames{nKTTKRR100::kTKRCounter0Name, nKTTKRR100::kTKRCounter1Name};
constexpr u32 kInterruptPolarity = 1;

nKTWUL100::tResourcePool& resourcePool() {
  tStatus2 status;
  return *nKTWUL100::tResourcePool::instance(status);
}

}  // namespace

// Only the timers are unregistered here; the hardware and the offline pool go in takeDown.
tDriver::~tDriver() {
  for (const tSubsystemTimer& subsystem : _subsystemTimers) {
    // A new status for each timer, so a failure with one does not carry over to the next.
    tStatus2 dropped;
    tShareableCompositeTimerRegistrar::unregisterTimer(subsystem.id, dropped);
  }
}

void tDriver::takeDown() {
  destroyHardware();
  removeOfflinePool();
}

void tDriver::attach(const tGUID& device, i32 deviceNumber, tStatus2& status) {
  if (static_cast<u32>(deviceNumber) == kNoDeviceNumber) _family.origin.raise(status, kErrorDeviceNotFound);
  // Timers in the list mean that an attach has already happened, so a second one is refused before
  // it changes anything.
  if (!_subsystemTimers.empty()) _family.origin.raise(status, kErrorTimerAlreadyRegistered);
  if (status.isFatal()) return;
  _guid = device;
  _deviceNumber = deviceNumber;
  // findDevice looks up _deviceNumber and the timers are named after _guid, so both must be set by
  // now.
  _device = findDevice(status);
  createSubsystemTimer(kAISubsystemTimerName, status);
  if (_family.hasAOSubsystemTimer) createSubsystemTimer(kAOSubsystemTimerName, status);
}

void tDriver::control(u32 code, iControlParameterBlock* in, iControlParameterBlock* out, tStatus2& status) {
  if (status.isFatal()) return;
  switch (code) {
    case kDriverControlRegister:
      return registerResources(status);
    case kDriverControlUnregister:
      return unregisterResources();
    case kDriverControlCreateHardware:
      // If this fails, createHardware returns before it destroys anything, and the existing
      // hardware stays.
      readCapabilities(in, status);
      return createHardware(status);
    case kDriverControlDestroyHardware:
      return destroyHardware();
    case kDriverControlReset:
      return reset(status);
    case kDriverControlGoOnline:
      return goOnline(status);
    case kDriverControlGoOffline:
      return goOffline(status);
    case kDriverControlSelfTest:
      if (requireOnline(status)) selfTest(status);
      return;
    case kDriverControlBeginCalibration:
      return beginCalibration(status);
    case kDriverControlEndCalibration:
      return endCalibration(status);
    case kDriverControlGetProductID:
      return getProductID(out, status);
    default:
      return controlFamily(code, out, status);
  }
}

// Like the two checks below, also answers false when the status already held an error, so callers
// need no test of their own.
bool tDriver::requireOnline(tStatus2& status) const {
  if (_isOffline) _family.origin.raise(status, kErrorDeviceBusy);
  return status.isNotFatal();
}

bool tDriver::requireHardware(tStatus2& status) const {
  if (!_hasHardware) _family.origin.raise(status, kErrorNullPointer);
  return status.isNotFatal();
}

bool tDriver::requireRegistrar(tStatus2& status) const {
  if (!_registrar) _family.origin.raise(status, kErrorNullPointer);
  return status.isNotFatal();
}

iDevice* tDriver::findDevice(tStatus2& status) const {
  iDeviceTree* tree = iDeviceTree::getDeviceTree();
  iDevice* device = tree != nullptr ? tree->getDevice(_deviceNumber, nullptr) : nullptr;
  // Tells a missing device tree, a null pointer error, from a tree that does not know the device.
  if (device == nullptr) _family.origin.raise(status, tree != nullptr ? kErrorDeviceNotFound : kErrorNullPointer);
  return device;
}

void tDriver::createSubsystemTimer(const char* name, tStatus2& status) {
  tSubsystemTimer subsystem{{_guid, name, 0}, iCompositeTimerTimeout::create(status)};
  tShareableCompositeTimerRegistrar::registerTimer(subsystem.id, subsystem.timer.get(), status);
  // Only a registered timer enters the list, so the destructor unregisters just those. The move
  // hands over the owning pointer; the timer itself stays at the address that was registered.
  if (status.isNotFatal()) _subsystemTimers.push_back(std::move(subsystem));
}

void tDriver::readCapabilities(iControlParameterBlock* in, tStatus2& status) {
  if (in == nullptr) return _family.origin.raise(status, kErrorNullPointer);
  // Read into a local first, so that a failed read or a count above the family's limit leaves the
  // earlier capabilities whole.
  tKernelCapabilities incoming;
  incoming.readExternal(*in, status);
  if (incoming.aiChannelCount > _family.mostAIChannels || incoming.aoChannelCount > _family.mostAOChannels) {
    _family.origin.raise(status, kErrorBadParameter);
  }
  if (status.isFatal()) return;
  _capabilities = std::move(incoming);
  _hasCapabilities = true;
}

void tDriver::createHardware(tStatus2& status) {
  if (_device == nullptr) _family.origin.raise(status, kErrorDeviceNotFound);
  if (!_hasCapabilities) _family.origin.raise(status, kErrorNullPointer);
  if (status.isFatal()) return;
  // Always builds from nothing, which is what lets reset call this on a device that already has
  // hardware.
  destroyHardware();
  // The chain stops at the first failure, as later steps use what earlier ones made. Objects built
  // before a failure stay until the next destroyHardware, but _hasHardware is false, so they
  // cannot be registered.
  if (createRegisterMap(status) && createTimingObjects(status) && createPrimitives(status) &&
      createRoutingObjects(status)) {
    _timing->initInterruptControl(kInterruptPolarity, status);
  }
  _hasHardware = status.isNotFatal();
}

bool tDriver::createTimingObjects(tStatus2& status) {
  // The || keeps _timingChip from being dereferenced when its creation failed.
  if (!create(_timingChip, status, _deviceNumber, 0, nullptr) || !create(_timing, status, *_timingChip)) return false;
  _timing->initialize(status);
  return create(_interruptDispatcher, status, kInterruptPolarity, 0, kInterruptPolarity, kInterruptPolarity,
                *_timingChip, 1, status) &&
         create(_dmaStrategy, status, _deviceNumber, status) && create(_clockSettleTimer, status);
}

bool tDriver::createRoutingObjects(tStatus2& status) {
  create(_timingRoutable, status, *_timingChip, status);
  for (std::size_t counter = 0; counter < _counters.size(); ++counter) {
    _counters[counter].reset(tTKRCounterResource::createTKRCounterResource(
        0, *_timingChip, _counterDMATap, *_interruptDispatcher, kCounterNames[counter], status));
  }
  if (status.isNotFatal()) _registerMapRoutable = createRegisterMapRoutable(status);
  if (create(_aiRoutable, status, *_aiController)) _aoRoutable = createAORoutable(status);
  return status.isNotFatal();
}

// Without analog output to route, a routable that ignores its attributes fills the place, because
// the registrar adaptors refuse a null.
std::unique_ptr<iRoutableResource> tDriver::createAORoutable(tStatus2& status) {
  return make<tPassiveRoutableResource>(&status.code());
}

// Counters come from a factory and must go back through its matching function. A deleter has no
// caller to tell, so the status is dropped.
void tDriver::tCounterDestroyer::operator()(tTKRCounterResource* counter) const {
  tStatus2 dropped;
  tTKRCounterResource::destroyTKRCounterResource(counter, dropped);
}

void tDriver::destroyHardware() {
  // Whoever still holds one of the objects lets go of it here.
  unregisterResources();
  _hasHardware = false;
  destroyPrimitives();
  // The counters and the timing routable refer to the timing chip, and the counters to the
  // interrupt dispatcher too, so they must go before both.
  destroy(_timingRoutable, _counters[0], _counters[1], _registerMapRoutable, _aiRoutable, _aoRoutable);
  destroyRegisterMap();
  destroy(_interruptDispatcher, _timing, _timingChip, _dmaStrategy, _clockSettleTimer);
}

void tDriver::registerResources(tStatus2& status) {
  if (!requireHardware(status)) return;
  nKTJOX100::tDeviceRegistrar::registerDevice(_guid, _dmaStrategy.get(), status);
  if (status.isFatal()) return;
  // Set at once, so that unregisterResources undoes the DMA registration even if a later step here
  // fails.
  _isRegisteredForDMA = true;
  for (const auto& [name, leaf] : listPrimitives()) addResource(name, leaf, _primitiveResources, status);

  auto registrar = nKTKLM100::createByName<iRoutableRegistrar>(_capabilities.registrarClassName, status.code());
  if (!registrar) return;
  // Stored before the routes are registered, so that a failure there still leaves a registrar
  // through which to unregister the device.
  _registrar = std::move(registrar);
  registerRoutes(*_registrar, {_registerMapRoutable.get(), _timingRoutable.get(), _aiRoutable.get(), _aoRoutable.get()},
                 status);
  for (std::size_t counter = 0; counter < _counters.size(); ++counter) {
    addResource(kCounterNames[counter], _counters[counter].get(), _counterResources, status);
  }
}

void tDriver::addResource(const char* name, iLeafResourcePool* leaf, std::vector<tGeneralIdentifier>& added,
                          tStatus2& status) {
  tGeneralIdentifier identifier{_guid, name, 0};
  resourcePool().addResource(identifier, leaf, status);
  // Only what the pool accepted is noted, so unregisterResources removes nothing that was never
  // added.
  if (status.isNotFatal()) added.push_back(std::move(identifier));
}

void tDriver::unregisterResources() {
  tStatus2 dropped;
  // Each removal evicts the resource's holder, so this is also the order in which tasks are told.
  const auto primitives = std::exchange(_primitiveResources, {});
  // Both lists are emptied before the removals, so a second call has nothing left to remove.
  const auto counters = std::exchange(_counterResources, {});
  const auto remove = [&](const tGeneralIdentifier& identifier) { resourcePool().removeResource(identifier, dropped); };
  // With five primitives and a family value of 3, three primitives go first, then the counters,
  // then the other two. A value above the list's size is cut to it, and the counters go last.
  const std::size_t beforeCounters = std::min(primitives.size(), _family.primitivesRemovedBeforeCounters);
  const auto firstAfterCounters = primitives.begin() + static_cast<std::ptrdiff_t>(beforeCounters);
  std::for_each(primitives.begin(), firstAfterCounters, remove);
  std::for_each(counters.begin(), counters.end(), remove);
  std::for_each(firstAfterCounters, primitives.end(), remove);
  // Moving the registrar out leaves the member empty, so requireRegistrar refuses from here on.
  // The status is cleared so that an error from a removal does not stop the unregistering.
  if (const auto registrar = std::move(_registrar)) registrar->unregisterDevice(_guid, dropped.clear());
  if (std::exchange(_isRegisteredForDMA, false)) nKTJOX100::tDeviceRegistrar::unregisterDevice(_guid, dropped.clear());
}

// Uses the capabilities read last. If the hardware cannot be created, registerResources sees the
// error and does nothing.
void tDriver::reset(tStatus2& status) {
  if (!requireOnline(status)) return;
  createHardware(status);
  registerResources(status);
}

void tDriver::goOffline(tStatus2& status) {
  if (_isOffline || !requireRegistrar(status)) return;
  // Refused while any task holds a primitive or a calibration holds the routes.
  const tGUIDIdentifier wholeDevice{_guid};
  resourcePool().reserveResource(wholeDevice, nullptr, status);
  if (status.isFatal()) return;
  // Both the pool and the routes must be free. When the routes are not, the next line gives the
  // pool reservation back and the device stays online.
  _registrar->reserveAllRoutes(_guid, status);
  if (status.isFatal()) return resourcePool().releaseResource(wholeDevice, nullptr, status);

  destroyHardware();
  // Set before the placeholder is installed, so the device counts as offline even if that fails,
  // as its hardware is already gone.
  _isOffline = true;
  installOfflinePool(status);
}

void tDriver::goOnline(tStatus2& status) {
  // Does nothing for a device that is online. The flag must be cleared before reset, which refuses
  // an offline device.
  if (!std::exchange(_isOffline, false)) return;
  removeOfflinePool();
  reset(status);
}

void tDriver::installOfflinePool(tStatus2& status) {
  if (!create(_offlinePool, status)) return;
  resourcePool().addResource(tGUIDIdentifier{_guid}, _offlinePool.get(), status);
  // Reserved as soon as it is added, so the placeholder counts as taken for as long as the device
  // is offline.
  resourcePool().reserveResource(tGUIDIdentifier{_guid}, nullptr, status);
}

void tDriver::removeOfflinePool() {
  tStatus2 dropped;
  // The local owner keeps the placeholder alive until the resource pool has let go of it.
  if (const auto pool = std::move(_offlinePool)) resourcePool().removeResource(tGUIDIdentifier{_guid}, dropped);
}

void tDriver::beginCalibration(tStatus2& status) {
  if (!requireOnline(status) || !requireRegistrar(status)) return;
  _registrar->reserveAllRoutes(_guid, status);
  resetRouting();
}

// Gives back the routes that beginCalibration reserved. Both need the registrar, so a calibration
// has to lie between registering and unregistering.
void tDriver::endCalibration(tStatus2& status) {
  if (requireOnline(status) && requireRegistrar(status)) _registrar->releaseAllRoutes(_guid, status);
}

// Looks the device up again and needs neither hardware nor an online device, so it also answers
// while offline.
void tDriver::getProductID(iControlParameterBlock* out, tStatus2& status) const {
  iDevice* device = findDevice(status);
  if (device == nullptr) return;
  if (out == nullptr) return _family.origin.raise(status, kErrorNullPointer);
  out->writeU32(device->getAttribute(iDevice::kAttributeProductID, &status.code()), status);
}

}  // namespace nKTVIBR100
