#pragma once

#include <map>
#include <mutex>
#include <vector>

#include "platform/framework/identifiers.h"
#include "platform/framework/statusCodes.h"

namespace nKTWUL100 {

class iRuntimeFacade;

// Decides how many may hold a resource at a time. The pool releases exactly once for each reservation granted.
class PLATFORM_API iReservationStrategy {
 public:
  virtual ~iReservationStrategy() = default;
  // False refuses; the pool stores the code.
  virtual bool reserve(const tResourceIdentifier& identifier, tStatus2& status) = 0;
  virtual void release(const tResourceIdentifier& identifier, tStatus2& status) = 0;
};

class PLATFORM_API tExclusiveReservationStrategy final : public iReservationStrategy {
 public:
  bool reserve(const tResourceIdentifier& /*identifier*/, tStatus2& status) override {
    return status.isNotFatal() && !std::exchange(_held, true);
  }
  void release(const tResourceIdentifier& /*identifier*/, tStatus2& /*status*/) override { _held = false; }
  bool isHeld() const { return _held; }

 private:
  bool _held = false;
};

// What stands in the pool for one resource. Its holder casts it to the class that carries the resource itself.
class PLATFORM_API iLeafResourcePool : public nKTKLM100::tBrokerClass<iLeafResourcePool>, public iReservationStrategy {
 public:
  // Never true of a resource that can be shared.
  virtual bool isHeldExclusively() const = 0;
};

// Who holds which resource, for all devices. Any ordinary thread may use it. A holder is known by its runtime facade;
// null is the device's own driver.
class PLATFORM_API tResourcePool {
 public:
  // Null when the status holds an error.
  static tResourcePool* instance(tStatus2& status);

  // The leaf is borrowed until it is removed. kErrorBadArgument for a null leaf or an identifier that is taken.
  void addResource(const tResourceIdentifier& identifier, iLeafResourcePool* leaf, tStatus2& status);
  // Evicts the holders first. Runs whatever the status holds; an unknown identifier is no error.
  void removeResource(const tResourceIdentifier& identifier, tStatus2& status);

  // kErrorResourceReserved when the leaf refuses or the whole device is held, kErrorResourceGone when there is no such
  // resource. A whole device can be reserved only while none of its resources is. It needs no leaf: the answer is then
  // null, and the reservation lasts until the device's last resource is removed or a leaf is added for it.
  iLeafResourcePool* reserveResource(const tResourceIdentifier& identifier, iRuntimeFacade* holder, tStatus2& status);
  // These run whatever the status holds, and change nothing for anybody but a holder.
  void releaseResource(const tResourceIdentifier& identifier, iRuntimeFacade* holder, tStatus2& status);
  void releaseAll(const tGUID& device, iRuntimeFacade* holder, tStatus2& status);

  bool isEmpty() const;

 private:
  struct tResource {
    iLeafResourcePool* leaf = nullptr;
    std::vector<iRuntimeFacade*> holders;
  };
  using tResources = std::map<tResourceIdentifier, tResource>;
  class tDeviceAccess;

  tResourcePool() = default;

  // Guards the outer map alone; the resources of a device are under that device's lock.
  mutable std::mutex _mutex;
  std::map<tGUID, tResources> _devices;
};

}  // namespace nKTWUL100
