#pragma once

#include "core/common.h"
#include "platform/framework/tResourcePool.h"

namespace nKTVIBR100 {

using nKTWUL100::iLeafResourcePool;
using nKTWUL100::tResourceIdentifier;

// Lets any number of holders reserve a resource at once.
class tSharedReservationStrategy final : public nKTWUL100::iReservationStrategy {
 public:
  bool reserve(const tResourceIdentifier& /*identifier*/, tStatus2& status) override {
    if (status.isNotFatal()) ++_count;
    return status.isNotFatal();
  }
  void release(const tResourceIdentifier& /*identifier*/, tStatus2& /*status*/) override {
    if (_count > 0) --_count;
  }

 private:
  u32 _count = 0;
};

// A hardware class that several tasks may hold at once says so with `static constexpr bool kIsShared = true`.
template <class Hardware>
concept SharedHardware = Hardware::kIsShared;

template <class Self, bool kIsShared>
class tLeafResourcePoolOf : public tBrokerClass<Self, iLeafResourcePool> {
 public:
  bool reserve(const tResourceIdentifier& identifier, tStatus2& status) override {
    return _strategy.reserve(identifier, status);
  }
  void release(const tResourceIdentifier& identifier, tStatus2& status) override {
    _strategy.release(identifier, status);
  }
  bool isHeldExclusively() const override {
    if constexpr (kIsShared) {
      return false;
    } else {
      return _strategy.isHeld();
    }
  }

 private:
  std::conditional_t<kIsShared, tSharedReservationStrategy, nKTWUL100::tExclusiveReservationStrategy> _strategy;
};

// Carries a driver's hardware object through the resource pool to the supervisor that reserves it. Each hardware class
// gets a pool class of its own, so a supervisor can never take the wrong kind of object.
template <class Hardware>
class tPrimitiveLeafResourcePool final
    : public tLeafResourcePoolOf<tPrimitiveLeafResourcePool<Hardware>, SharedHardware<Hardware>> {
 public:
  explicit tPrimitiveLeafResourcePool(Hardware& hardware) : _hardware(hardware) {}
  Hardware& getHardware() const { return _hardware; }

 private:
  Hardware& _hardware;
};

// Stands for a whole device while it is offline.
class tDeviceLeafResourcePool final : public tLeafResourcePoolOf<tDeviceLeafResourcePool, false> {};

}  // namespace nKTVIBR100
