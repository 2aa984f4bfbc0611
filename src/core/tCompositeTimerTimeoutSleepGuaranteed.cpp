/*
 * Keeps a set of timers under identifiers and can sleep until the one with the most time left has
 * run out. One mutex guards the map, and the methods that act on a single timer go through
 * withTimer, which locks, looks up and reports a missing entry. Sleeping first works out the
 * longest remaining time, then waits for it in small steps against a deadline of its own. The
 * abort flag stays outside the mutex, because the sleeper holds the mutex until it wakes. Objects
 * come from create, which refuses to hand out one without a mutex.
 */
#include <algorithm>
#include <atomic>
#include <limits>
#include <unordered_map>

#include "core/iCompositeTimerTimeout.h"
#include "core/tModuleStatic.h"
#include "core/tSyncLockGuard.h"
#include "core/timers.h"

namespace nKTVIBR100 {
namespace {

constexpr tOrigin kOrigin{kComponentName, "tCompositeTimerTimeoutSleepGuaranteed"};

class tCompositeTimerTimeoutSleepGuaranteed final
    : public tBrokerClass<tCompositeTimerTimeoutSleepGuaranteed, iCompositeTimerTimeout> {
 public:
  static constexpr const char* kClassName = "nKTVIBR100::tCompositeTimerTimeoutSleepGuaranteed";

  // The constructor has no status to report through, so create asks here whether the mutex could
  // be opened.
  bool hasLock() const { return _lock != nullptr; }

  void addTimer(const tTimerIdentifier& id, tStatus2& status) override {
    const tSyncLockGuard guard(_lock.get(), status);
    if (!guard) return;
    if (_timers.contains(id)) return kOrigin.raise(status, kErrorTimerAlreadyAdded, 125);
    // A null result from make is stored as well: the identifier then counts as present, but using
    // its timer raises kErrorUnexpected.
    _timers.emplace(id, make<tTimerEfficient>(nullptr));
  }

  void removeTimer(const tTimerIdentifier& id, tStatus2& status) override {
    const tSyncLockGuard guard(_lock.get(), status);
    if (guard && _timers.erase(id) == 0) kOrigin.raise(status, kErrorTimerNotFound, 158);
  }

  // False can also mean that the lock was not obtained, so look at the status before relying on
  // it.
  bool hasTimer(const tTimerIdentifier& id, tStatus2& status) override {
    const tSyncLockGuard guard(_lock.get(), status);
    return guard && _timers.contains(id);
  }

  void startTimer(const tTimerIdentifier& id, tStatus2& status) override {
    withTimer(id, status, 220, [&](tTimerEfficient& timer) { timer.start(&status.code()); });
  }

  void stopTimer(const tTimerIdentifier& id, tStatus2& status) override {
    withTimer(id, status, 252, [&](tTimerEfficient& timer) { timer.stop(&status.code()); });
  }

  void resetTimer(const tTimerIdentifier& id, tStatus2& status) override {
    withTimer(id, status, 284, [](tTimerEfficient& timer) { timer.rewind(); });
  }

  bool isTimerStarted(const tTimerIdentifier& id, tStatus2& status) override {
    return withTimer(id, status, 318, [](tTimerEfficient& timer) { return timer.isRunning(); });
  }

  u64 getElapsedTime(const tTimerIdentifier& id, tTimerTimeUnit unit, tStatus2& status) override {
    return withTimer(id, status, 354, [&](tTimerEfficient& timer) { return timer.getElapsed(unit, &status.code()); });
  }

  void setTimeout(const tTimerIdentifier& id, u64 value, tTimerTimeUnit unit, tStatus2& status) override {
    if (unit == kInvalidTimeUnit) return kOrigin.raise(status, kErrorBadParameter, 378);
    withTimer(id, status, 394, [&](tTimerEfficient& timer) { timer.setTimeout(value, unit, &status.code()); });
  }

  // Returning does not prove that the timers have expired, since an abort ends the sleep too;
  // areAllExpired gives the answer.
  void sleepUntilExpired(tStatus2& status) override {
    using tSleeper = tTimerTimeWasterSleep;
    if (status.isFatal()) return;
    // Cleared before the lock is requested, so an abort that arrives while this call waits for the
    // lock still counts.
    _isAborted = false;
    const tSyncLockGuard guard(_lock.get(), status);
    if (!guard) return;
    tTimerTimeUnit unit = kPicoseconds;
    u64 longest = 0;
    computeLongestRemaining(unit, longest, status);
    // Zero means that no timer is running or that those running have no time left, so there is
    // nothing to wait for.
    if (longest == 0 || status.isFatal()) return;

    i32* code = &status.code();
    const u64 step = tSleeper::getResolutionTimeValue();
    const tTimerTimeUnit stepUnit = tSleeper::getResolutionTimeUnit();
    // The extra step makes up for what the conversion to milliseconds cuts off.
    const u64 duration = tTimerUtility::convert(longest, unit, stepUnit, code) + step;
    tTimerEfficient deadline;
    deadline.setTimeout(tTimerUtility::convert(duration, stepUnit, kMilliseconds, code), kMilliseconds, code);
    deadline.start(code);
    while (tSleeper::canSleepNow()) {
      // Sleeping one step at a time, rather than the whole duration, lets an abort take effect
      // after the current step.
      tSleeper::sleep(step, stepUnit, code);
      if (deadline.isExpired(code) || _isAborted) break;
    }
    deadline.stop(code);
  }

  bool areAllExpired(tStatus2& status) override {
    const tSyncLockGuard guard(_lock.get(), status);
    // Without the lock the answer is true, so a loop that waits for expiry ends instead of
    // spinning on a failed status.
    if (!guard) return true;
    bool areAll = true;
    for (const auto& [id, timer] : _timers) {
      // A null entry raises an error but does not count as unexpired, and the loop goes on to the
      // other timers. An empty set counts as expired.
      if (!timer) kOrigin.raise(status, kErrorUnexpected, 533);
      if (timer && !timer->isExpired(&status.code())) areAll = false;
    }
    return areAll;
  }

  u64 getLongestRemainingTime(tTimerTimeUnit unit, tStatus2& status) override {
    const tSyncLockGuard guard(_lock.get(), status);
    if (!guard) return 0;
    tTimerTimeUnit longestUnit = kPicoseconds;
    u64 longest = 0;
    computeLongestRemaining(longestUnit, longest, status);
    return longest != 0 && status.isNotFatal() ? tTimerUtility::convert(longest, longestUnit, unit, &status.code()) : 0;
  }

  // Takes no lock: sleepUntilExpired holds it for the whole sleep, and waiting for it here would
  // delay the abort until the sleep was over.
  void abortSleep() override { _isAborted = true; }

 private:
  // With the lock held. Answers in nanoseconds, or in picoseconds once a timer has less than a nanosecond left; the
  // outputs stay as they are when no timer runs.
  virtual void computeLongestRemaining(tTimerTimeUnit& longestUnit, u64& longest, tStatus2& status) {
    // About 1.8e16 ns, or 213 days; a longer time would overflow 64 bits when converted to
    // picoseconds.
    constexpr u64 kMostNanosecondsAsPicoseconds = std::numeric_limits<u64>::max() / 1000;
    if (status.isFatal()) return;
    i32* code = &status.code();
    tTimerTimeUnit maximumUnit = kNanoseconds;
    u64 maximum = 0;
    for (const auto& [id, timer] : _timers) {
      if (!timer) kOrigin.raise(status, kErrorUnexpected, 614);
      if (!timer || !timer->isRunning()) continue;

      tTimerTimeUnit unit = kNanoseconds;
      u64 remaining = timer->getRemaining(unit, code);
      // Zero nanoseconds may hide a fraction, so the timer is read again in picoseconds, provided
      // the maximum so far still fits in that unit.
      if (remaining == 0 && (maximumUnit == kPicoseconds || maximum <= kMostNanosecondsAsPicoseconds)) {
        unit = kPicoseconds;
        remaining = timer->getRemaining(unit, code);
      }
      if (remaining != 0) {
        // Both sides must be in the same unit before they are compared. With 5 ns found first and
        // then a timer with 400 ps left, the maximum becomes 5000 ps and stays ahead of the 400.
        maximum = std::max(tTimerUtility::convert(maximum, maximumUnit, unit, code), remaining);
        maximumUnit = unit;
      }
      longestUnit = maximumUnit;
      longest = maximum;
    }
  }

  template <class Action>
  std::invoke_result_t<Action, tTimerEfficient&> withTimer(const tTimerIdentifier& id, tStatus2& status, i32 line,
                                                           Action action) {
    // The action runs with the lock held, so it must not call back into a method that locks. On
    // failure the caller gets a value-initialised result: false, zero or nothing.
    if (const tSyncLockGuard guard(_lock.get(), status); guard) {
      const auto found = _timers.find(id);
      if (found != _timers.end() && found->second) return action(*found->second);
      kOrigin.raise(status, found == _timers.end() ? kErrorTimerNotFound : kErrorUnexpected, line);
    }
    return std::invoke_result_t<Action, tTimerEfficient&>();
  }

  tOwnedSync _lock{syncOpen(kSyncMutex, nullptr)};
  // Atomic because abortSleep writes it from another thread while the sleeper reads it.
  std::atomic<bool> _isAborted = false;
  // An entry is null when there was no memory for its timer.
  std::unordered_map<tTimerIdentifier, std::unique_ptr<tTimerEfficient>> _timers;
};

tRegistered<iCompositeTimerTimeout, tCompositeTimerTimeoutSleepGuaranteed> registrations;

}  // namespace

std::unique_ptr<iCompositeTimerTimeout> iCompositeTimerTimeout::create(tStatus2& status) {
  using tConcrete = tCompositeTimerTimeoutSleepGuaranteed;
  auto timer = newInstanceAs<tConcrete>(tConcrete::staticGetClass(status.code()), status.code());
  if (!timer || timer->hasLock()) return timer;
  // Without its lock the timer would skip every wait in silence, and measurements would start unsettled.
  kOrigin.raise(status, kErrorOutOfMemory);
  return nullptr;
}

}  // namespace nKTVIBR100
