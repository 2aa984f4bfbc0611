/*
 * Implements the stopwatch and the timer on top of a timebase's counter. Times are kept in the
 * timebase's resolution unit and converted when they enter or leave. A timer is a stopwatch with a
 * timeout, and its two waits share one loop that differs only in how it wastes time. The bodies
 * are visible only here, so the instantiations at the end must name each timebase in use.
 */
#include "core/timers.h"

#include <limits>

namespace nKTVIBR100 {

template <class Timebase>
u64 tStopwatch<Timebase>::now(tTimerTimeUnit unit, i32* status) {
  return tTimerUtility::convert(Timebase::getCounterValue() * Timebase::getResolutionTimeValue(),
                                Timebase::getResolutionTimeUnit(), unit, status);
}

template <class Timebase>
void tStopwatch<Timebase>::start(i32* status) {
  if (isFatal(status)) return;
  if (_isRunning) return storeCode(status, kErrorNotAllowedNow);
  _start = now(Timebase::getResolutionTimeUnit(), status);
  _isRunning = true;
}

template <class Timebase>
void tStopwatch<Timebase>::stop(i32* status) {
  if (!_isRunning) return storeCode(status, kErrorNotAllowedNow);
  // Must come before _start is cleared, because sinceStart reads it. Runs of 30 and 20 leave 50
  // accumulated.
  _accumulated += sinceStart(status);
  _start = 0;
  _isRunning = false;
}

template <class Timebase>
u64 tStopwatch<Timebase>::elapsed(tTimerTimeUnit unit, i32* status) const {
  if (isFatal(status)) return 0;
  const u64 total = _accumulated + (_isRunning ? sinceStart(status) : 0);
  return tTimerUtility::convert(total, Timebase::getResolutionTimeUnit(), unit, status);
}

template <class Timebase>
u64 tStopwatch<Timebase>::sinceStart(i32* status) const {
  const u64 time = now(Timebase::getResolutionTimeUnit(), nullptr);
  // A counter that reads lower than at the start gives 0 and a warning; the unsigned subtraction
  // would give a huge time instead.
  if (time >= _start) return time - _start;
  storeCode(status, kWarningCounterWrapped);
  return 0;
}

template <class Timebase>
void tTimer<Timebase>::setTimeout(u64 duration, tTimerTimeUnit unit, i32* status) {
  if (isFatal(status)) return;
  if (this->isRunning()) return storeCode(status, kErrorNotAllowedNow);
  const u64 converted = tTimerUtility::convert(duration, unit, Timebase::getResolutionTimeUnit(), status);
  if (isFatal(status)) return;
  const u64 tick = Timebase::getResolutionTimeValue();
  // The extra tick covers a start late within a tick. With ticks of 10 and a timeout of 30, a
  // start at 9 reads as 0, so expiry at a reading of 30 would come after only 21; with 40 it comes
  // after 31. Near the largest u64 the tick is left out, as the sum would wrap to a tiny timeout.
  _timeout = converted <= std::numeric_limits<u64>::max() - tick ? converted + tick : converted;
}

template <class Timebase>
bool tTimer<Timebase>::isExpired(i32* status) const {
  // On an error elapsed returns 0, so the second test is the one that ends a wait.
  return this->elapsed(Timebase::getResolutionTimeUnit(), status) >= _timeout || isFatal(status);
}

template <class Timebase>
u64 tTimer<Timebase>::getRemaining(tTimerTimeUnit unit, i32* status) const {
  // Asked first because, in a fine unit, the age of a timer that ran out long ago wraps.
  if (isExpired(status)) return 0;
  const u64 timeout = tTimerUtility::convert(_timeout, Timebase::getResolutionTimeUnit(), unit, status);
  const u64 elapsed = this->elapsed(unit, status);
  // Time goes on between the check above and this reading, so elapsed may have passed the timeout
  // by now.
  return timeout > elapsed ? timeout - elapsed : 0;
}

template <class Timebase>
bool tTimer<Timebase>::waitUntilExpired(i32* status) const {
  return wasteUntilExpired<tTimerTimeWasterSleep>(status);
}

template <class Timebase>
bool tTimer<Timebase>::spinUntilExpired(i32* status) const {
  return wasteUntilExpired<tTimerTimeWasterSpin>(status);
}

template <class Timebase>
template <class Waster>
bool tTimer<Timebase>::wasteUntilExpired(i32* status) const {
  // The loop ends on errors, so it needs somewhere to keep them even when the caller passes null.
  i32 unreported = 0;
  i32* code = status != nullptr ? status : &unreported;
  // A timer that is not running makes no progress. The stored error makes the first isExpired
  // true, so the loop is never entered.
  if (!this->isRunning()) storeCode(code, kErrorTimerNotStarted);
  const tTimerTimeUnit unit = Waster::getResolutionTimeUnit();
  while (!isExpired(code)) {
    if (Waster::canSleepNow()) {
      Waster::sleep(getRemaining(unit, code), unit, code);
    } else {
      storeCode(code, kErrorNotAllowedNow);
    }
  }
  return !isFatal(code);
}

template class tStopwatch<tTimerTimebasePrecise>;
template class tStopwatch<tTimerTimebaseEfficient>;
template class tTimer<tTimerTimebasePrecise>;
template class tTimer<tTimerTimebaseEfficient>;

void spinFor(u64 duration, tTimerTimeUnit unit, i32* status) {
  tTimerPrecise timer;
  timer.setTimeout(duration, unit, status);
  timer.start(status);
  tSpinWait::wait(timer, status);
}

}  // namespace nKTVIBR100
