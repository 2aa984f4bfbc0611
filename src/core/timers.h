#pragma once

#include "core/common.h"
#include "platform/os/timeServices.h"

// A stopwatch or timer belongs to one caller at a time. The status may always be null.

namespace nKTVIBR100 {

template <class Timebase>
class tStopwatch {
 public:
  static u64 now(tTimerTimeUnit unit, i32* status);

  void start(i32* status);
  // Stops whatever the status holds. The times between starts and stops add up.
  void stop(i32* status);
  void reset() { *this = tStopwatch(); }

  bool isRunning() const { return _isRunning; }
  u64 elapsed(tTimerTimeUnit unit, i32* status) const;

 private:
  u64 sinceStart(i32* status) const;

  // Both in the timebase's resolution unit.
  u64 _start = 0;
  u64 _accumulated = 0;
  bool _isRunning = false;
};

// A stopwatch that runs out.
template <class Timebase>
class tTimer : public tStopwatch<Timebase> {
 public:
  // The timer runs for at least this long, wherever within a tick it starts.
  void setTimeout(u64 duration, tTimerTimeUnit unit, i32* status);

  // True on an error too, so that loops end.
  bool isExpired(i32* status) const;
  u64 getRemaining(tTimerTimeUnit unit, i32* status) const;

  // Both answer whether the timer has run out.
  bool waitUntilExpired(i32* status) const;
  bool spinUntilExpired(i32* status) const;

 private:
  template <class Waster>
  bool wasteUntilExpired(i32* status) const;

  u64 _timeout = 0;  // in the timebase's resolution unit
};

using tPreciseStopwatch = tStopwatch<tTimerTimebasePrecise>;
using tTimerPrecise = tTimer<tTimerTimebasePrecise>;

class tTimerEfficient : public tTimer<tTimerTimebaseEfficient>, public tHeapObject {
 public:
  // As new.
  void reset() { *this = tTimerEfficient(); }
  // Ready to run again for the same timeout.
  void rewind() { tTimer::reset(); }

  void stop(i32* status) {
    if (!isFatal(status)) tTimer::stop(status);
  }
  u64 getElapsed(tTimerTimeUnit unit, i32* status) const { return elapsed(unit, status); }
};

// Busy-waits, as a deferred service must.
struct tSpinWait {
  static bool wait(const tTimerPrecise& timer, i32* status) { return timer.spinUntilExpired(status); }
};

// One whole wait on a fresh tTimerPrecise or tTimerEfficient.
template <class Timer>
void sleepFor(u64 duration, tTimerTimeUnit unit, i32* status = nullptr) {
  Timer timer;
  timer.setTimeout(duration, unit, status);
  timer.start(status);
  timer.waitUntilExpired(status);
}

void spinFor(u64 duration, tTimerTimeUnit unit, i32* status = nullptr);

}  // namespace nKTVIBR100
