#pragma once

#include "core/pollUntil.h"
#include "core/timers.h"

// The board times its own settling with countdown registers. The driver sleeps for as long, and then makes sure that
// the board agrees.

namespace nKTVIBR100 {

constexpr u32 kMillisecondsPerPoll = 1;
constexpr u32 kMicrosecondsPerPoll = 1000 * kMillisecondsPerPoll;

// The timer runs from before the countdown is started. Its failures do not matter: a poll follows.
template <class Timer, class StartCountdown>
void sleepAlongside(u32 microseconds, StartCountdown&& startCountdown) {
  Timer timer;
  timer.setTimeout(microseconds, kMicroseconds, nullptr);
  timer.start(nullptr);
  startCountdown();
  timer.waitUntilExpired(nullptr);
}

// Looks once, and only then polls. False when the limit is used up, or the status has an error by the end of the poll.
template <class Read>
bool comesToZero(Read&& read, u32 pollLimit, tStatus2& status) {
  if (read() == 0) return true;
  const auto pause = [&] { sleepFor<tTimerPrecise>(kMillisecondsPerPoll, kMilliseconds, &status.code()); };
  return pollUntil([&] { return read() == 0 || status.isFatal(); }, pollLimit, pause, tAtLimit::kLookAndGiveUp) &&
         status.isNotFatal();
}

}  // namespace nKTVIBR100
