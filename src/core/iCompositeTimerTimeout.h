#pragma once

#include "core/tTimerIdentifier.h"
#include "platform/os/timeServices.h"

namespace nKTVIBR100 {

// A set of named timers that can be waited for as a whole. Any thread may call it. A sleep holds the set's lock from
// start to end, so only abortSleep gets through meanwhile.
class ZIDERAV_API iCompositeTimerTimeout : public tBrokerClass<iCompositeTimerTimeout> {
 public:
  static constexpr const char* kClassName = "nKTVIBR100::iCompositeTimerTimeout";
  static std::unique_ptr<iCompositeTimerTimeout> create(tStatus2& status);

  virtual void addTimer(const tTimerIdentifier& id, tStatus2& status) = 0;
  virtual void removeTimer(const tTimerIdentifier& id, tStatus2& status) = 0;
  virtual bool hasTimer(const tTimerIdentifier& id, tStatus2& status) = 0;
  virtual void startTimer(const tTimerIdentifier& id, tStatus2& status) = 0;
  virtual void stopTimer(const tTimerIdentifier& id, tStatus2& status) = 0;
  // The timeout stays.
  virtual void resetTimer(const tTimerIdentifier& id, tStatus2& status) = 0;
  virtual bool isTimerStarted(const tTimerIdentifier& id, tStatus2& status) = 0;
  virtual u64 getElapsedTime(const tTimerIdentifier& id, tTimerTimeUnit unit, tStatus2& status) = 0;
  virtual void setTimeout(const tTimerIdentifier& id, u64 value, tTimerTimeUnit unit, tStatus2& status) = 0;
  // Waits for the running timers only. An abort is no error.
  virtual void sleepUntilExpired(tStatus2& status) = 0;
  // Asks every timer, running or not.
  virtual bool areAllExpired(tStatus2& status) = 0;
  virtual u64 getLongestRemainingTime(tTimerTimeUnit unit, tStatus2& status) = 0;
  // Ends the sleep in progress; it has no effect on a later one.
  virtual void abortSleep() = 0;
};

}  // namespace nKTVIBR100
