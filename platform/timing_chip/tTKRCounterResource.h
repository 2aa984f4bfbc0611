#pragma once

#include <string>

#include "platform/framework/tResourcePool.h"
#include "platform/timing_chip/tInterruptDispatcher.h"

namespace nKTTKRR100 {

using nKTZEK100::tStatus2;

constexpr const char* kTKRCounter0Name = "nKTTKRR100::Counter0";
constexpr const char* kTKRCounter1Name = "nKTTKRR100::Counter1";

// How a driver learns that a counter begins or ceases to use DMA.
class PLATFORM_API iTKRCounterDMATap {
 public:
  virtual ~iTKRCounterDMATap() = default;
  virtual void notifyDMAStarted(tStatus2& status) = 0;
  virtual void notifyDMAStopped(tStatus2& status) = 0;
};

// One of the chip's two counters, as the resource pool knows it: one holder at a time. This platform runs no counter
// tasks, so the counter is never programmed and its tap never notified.
class PLATFORM_API tTKRCounterResource final
    : public nKTKLM100::tBrokerClass<tTKRCounterResource, nKTWUL100::iLeafResourcePool> {
 public:
  // Null after an error; kErrorBadArgument for a name that is neither of the two.
  static tTKRCounterResource* createTKRCounterResource(u32 allocationFlags, nKTTKR200::tTKR& chip,
                                                       iTKRCounterDMATap& tap,
                                                       nKTTKR200::tInterruptDispatcher& dispatcher,
                                                       const std::string& name, tStatus2& status);
  // Runs whatever the status holds; null is no error.
  static void destroyTKRCounterResource(tTKRCounterResource* counter, tStatus2& status);

  bool reserve(const nKTWUL100::tResourceIdentifier& identifier, tStatus2& status) override {
    return _strategy.reserve(identifier, status);
  }
  void release(const nKTWUL100::tResourceIdentifier& identifier, tStatus2& status) override {
    _strategy.release(identifier, status);
  }
  bool isHeldExclusively() const override { return _strategy.isHeld(); }

 private:
  nKTWUL100::tExclusiveReservationStrategy _strategy;
};

}  // namespace nKTTKRR100
