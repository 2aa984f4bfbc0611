/*
 * Tracks which runtimes hold which resources of each device, and passes reservations on to the
 * leaf pool behind each resource. Work on a device goes through a tDeviceAccess, which keeps the
 * device locked throughout but takes the pool's mutex only to find or drop the device's entry.
 * Removing a resource evicts its holders, which call back into the pool on the same thread; this
 * works because the device's lock can be taken again and the mutex is not held meanwhile.
 */
#include "platform/framework/tResourcePool.h"

#include <algorithm>

#include "platform/framework/iPrimitiveSupervisor.h"
#include "platform/framework/tDeviceLock.h"

namespace nKTWUL100 {
namespace {

constexpr nKTZEK100::tOrigin kOrigin{kFrameworkComponent, "tResourcePool"};

tGUID deviceOf(const tResourceIdentifier& identifier) {
  return std::visit([](const auto& named) { return named.device; }, identifier);
}

bool isWholeDevice(const tResourceIdentifier& identifier) {
  return std::holds_alternative<tGUIDIdentifier>(identifier);
}

}  // namespace

// The resources of one device, locked. Only a reserved whole device has an entry without a leaf.
class tResourcePool::tDeviceAccess {
 public:
  // The device's lock is taken in the initializer list, and so before the mutex, as the lock order
  // demands.
  tDeviceAccess(tResourcePool& pool, const tGUID& device) : _pool(pool), _device(device), _lock(device) {
    const std::lock_guard lock(_pool._mutex);
    _resources = &_pool._devices[device];
  }
  ~tDeviceAccess() {
    const std::lock_guard lock(_pool._mutex);
    // Looking up an unknown device creates an entry, so an empty one is dropped here. The device's
    // lock is a member and is let go only after this body.
    if (_resources->empty()) _pool._devices.erase(_device);
  }
  tDeviceAccess(const tDeviceAccess&) = delete;
  tDeviceAccess& operator=(const tDeviceAccess&) = delete;

  tResources& all() { return *_resources; }
  tResource* find(const tResourceIdentifier& identifier) {
    const auto found = all().find(identifier);
    return found != all().end() ? &found->second : nullptr;
  }

  // The whole device and its parts shut each other out.
  bool isShutOut(const tResourceIdentifier& wanted) {
    // Entries without holders do not count. While one part is held, the whole device is refused
    // but other parts are not; while the whole device is held, everything is refused.
    return std::any_of(all().begin(), all().end(), [&](const auto& entry) {
      return !entry.second.holders.empty() && (isWholeDevice(wanted) || isWholeDevice(entry.first));
    });
  }

  void release(const tResourceIdentifier& identifier, iRuntimeFacade* holder, tStatus2& status) {
    tResource* resource = find(identifier);
    if (resource == nullptr) return;
    const auto held = std::find(resource->holders.begin(), resource->holders.end(), holder);
    if (held == resource->holders.end()) return;
    // Each reservation has its own place in the list, so a holder that reserved twice must release
    // twice.
    resource->holders.erase(held);
    if (resource->leaf != nullptr) {
      runAnyway(status, [&](tStatus2& own) { resource->leaf->release(identifier, own); });
    } else {
      all().erase(identifier);
    }
  }

 private:
  tResourcePool& _pool;
  tGUID _device;
  tDeviceLock _lock;
  tResources* _resources;
};

tResourcePool* tResourcePool::instance(tStatus2& status) {
  static tResourcePool pool;
  return status.isFatal() ? nullptr : &pool;
}

void tResourcePool::addResource(const tResourceIdentifier& identifier, iLeafResourcePool* leaf, tStatus2& status) {
  if (status.isFatal()) return;
  tDeviceAccess device(*this, deviceOf(identifier));
  const tResource* present = device.find(identifier);
  if (leaf == nullptr || (present != nullptr && present->leaf != nullptr)) {
    return kOrigin.raise(status, kErrorBadArgument);
  }
  device.all()[identifier] = {leaf, {}};
}

void tResourcePool::removeResource(const tResourceIdentifier& identifier, tStatus2& status) {
  tDeviceAccess device(*this, deviceOf(identifier));
  const tResource* resource = device.find(identifier);
  if (resource == nullptr || resource->leaf == nullptr) return;
  // Evicting a runtime normally strikes it from the list already. The release afterwards covers a
  // null holder or one still listed, so each round shortens the list.
  while (!resource->holders.empty()) {
    iRuntimeFacade* holder = resource->holders.back();
    if (holder != nullptr) holder->evict();
    device.release(identifier, holder, status);
  }
  device.all().erase(identifier);
  // A reservation of the whole device has no leaf. When it is all that remains, it goes with the
  // last resource.
  if (device.all().size() == 1 && device.all().begin()->second.leaf == nullptr) device.all().clear();
}

iLeafResourcePool* tResourcePool::reserveResource(const tResourceIdentifier& identifier, iRuntimeFacade* holder,
                                                  tStatus2& status) {
  // Comes first so that the runtime's own call takes the device's lock and keeps it beyond this
  // function.
  if (holder != nullptr) holder->joinDevice(deviceOf(identifier), status);
  if (status.isFatal()) return nullptr;
  tDeviceAccess device(*this, deviceOf(identifier));
  const tResource* resource = device.find(identifier);
  // The order matters: a whole device without a leaf is there only while held, so isShutOut
  // refuses before the null leaf would be used.
  if (device.isShutOut(identifier) || (resource != nullptr && !resource->leaf->reserve(identifier, status))) {
    kOrigin.raise(status, kErrorResourceReserved);
    return nullptr;
  }
  // A whole device needs no earlier addResource, but a part does.
  if (resource == nullptr && !isWholeDevice(identifier)) {
    kOrigin.raise(status, kErrorResourceGone);
    return nullptr;
  }
  tResource& reserved = device.all()[identifier];
  reserved.holders.push_back(holder);
  return reserved.leaf;
}

void tResourcePool::releaseResource(const tResourceIdentifier& identifier, iRuntimeFacade* holder, tStatus2& status) {
  tDeviceAccess(*this, deviceOf(identifier)).release(identifier, holder, status);
}

void tResourcePool::releaseAll(const tGUID& device, iRuntimeFacade* holder, tStatus2& status) {
  tDeviceAccess access(*this, device);
  // Collected first, because a release may erase the entry being walked over. An identifier held
  // twice is listed twice and released twice.
  std::vector<tResourceIdentifier> held;
  for (const auto& [identifier, resource] : access.all()) {
    held.insert(held.end(), std::count(resource.holders.begin(), resource.holders.end(), holder), identifier);
  }
  for (const auto& identifier : held) access.release(identifier, holder, status);
}

bool tResourcePool::isEmpty() const {
  const std::lock_guard lock(_mutex);
  return _devices.empty();
}

}  // namespace nKTWUL100
