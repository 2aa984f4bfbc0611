/*
 * Runs the same tests over the precise and the efficient timer, which differ in their tick, then
 * covers rewind and reset of the efficient one and the waits that an execution context permits.
 * Waits and remaining times include an extra tick, so that a start in the middle of one does not
 * shorten them. Errors go to an optional i32 that the caller owns.
 */
#include <gtest/gtest.h>

#include "core/timers.h"
#include "platform/os/tClock.h"

namespace nKTVIBR100 {
namespace {

constexpr u64 kMillisecond = 1'000'000;

template <class Timer>
class Timers : public testing::Test {
 protected:
  static constexpr u64 kTick = std::is_same_v<Timer, tTimerPrecise> ? 1 : kMillisecond;

  i32 takeCode() { return std::exchange(status, 0); }

  Timer timer;
  i32 status = 0;
};

using tBothTimers = testing::Types<tTimerPrecise, tTimerEfficient>;
TYPED_TEST_SUITE(Timers, tBothTimers);

TYPED_TEST(Timers, AWaitIsNeverShortWhereverInATickItStarts) {
  for (const u64 phase : {u64{0}, u64{400'000}, kMillisecond - 1}) {
    for (const u64 microseconds : {0, 1, 999, 1000, 1500, 125'000}) {
      // Moves the clock to phase ns past a millisecond boundary: at 300'000 past one with phase
      // 400'000 it sleeps 1'100'000 and ends 400'000 past a later one.
      tClock::sleep(kMillisecond - tClock::now() % kMillisecond + phase);
      const u64 start = tClock::now();
      sleepFor<TypeParam>(microseconds, kMicroseconds, &this->status);
      EXPECT_GT(tClock::now() - start, microseconds * 1000);
      // For 1500 microseconds the efficient timer may take up to 3.5 ms, the precise one up to
      // 1.502 ms.
      EXPECT_LE(tClock::now() - start, microseconds * 1000 + 2 * std::max<u64>(this->kTick, 1000));
    }
  }
  EXPECT_EQ(this->status, 0);
}

TYPED_TEST(Timers, OnlyRunningTimeCountsAndItAddsUp) {
  auto& timer = this->timer;
  timer.setTimeout(5, kMilliseconds, nullptr);
  for (int round = 0; round < 2; ++round) {
    timer.start(nullptr);
    tClock::sleep(2 * kMillisecond);
    timer.stop(nullptr);
    tClock::sleep(50 * kMillisecond);
  }
  EXPECT_EQ(timer.elapsed(kMicroseconds, nullptr), 4000U);
  // Two rounds of 2 ms leave 1 ms of the 5, plus a tick; the 50 ms pauses do not count.
  EXPECT_EQ(timer.getRemaining(kNanoseconds, nullptr), kMillisecond + this->kTick);
  EXPECT_FALSE(timer.isExpired(nullptr));

  timer.start(nullptr);
  tClock::sleep(kMillisecond + this->kTick);
  EXPECT_TRUE(timer.isExpired(nullptr));
  EXPECT_EQ(timer.getRemaining(kPicoseconds, nullptr), 0U);
}

TYPED_TEST(Timers, CallsOutOfTurnAreRefusedAndChangeNothing) {
  auto& timer = this->timer;
  i32* status = &this->status;
  timer.setTimeout(9, kMilliseconds, status);
  EXPECT_FALSE(timer.waitUntilExpired(status));
  EXPECT_EQ(this->takeCode(), -50104);

  timer.start(status);
  tClock::sleep(3 * kMillisecond);
  timer.start(status);
  EXPECT_EQ(this->takeCode(), -50006);
  timer.setTimeout(0, kMilliseconds, status);
  EXPECT_EQ(this->takeCode(), -50006);

  timer.stop(status);
  // If the refused second stop added this pause, 5 ms would be left below instead of 6.
  tClock::sleep(kMillisecond);
  timer.stop(status);
  EXPECT_TRUE(timer.isExpired(status)) << "an error must end a caller's loop";
  EXPECT_EQ(this->takeCode(), -50006);
  EXPECT_EQ(timer.getRemaining(kNanoseconds, status), 6 * kMillisecond + this->kTick);
}

TYPED_TEST(Timers, TheLongestTimeoutDoesNotWrapToAShortOne) {
  // Adding a tick to the largest count of nanoseconds, or converting that many microseconds to
  // nanoseconds, exceeds 64 bits; a deadline wrapped round to a small value would pass within the
  // 5 ms.
  this->timer.setTimeout(~u64{0}, this->kTick == 1 ? kNanoseconds : kMicroseconds, nullptr);
  this->timer.start(nullptr);
  tClock::sleep(5 * kMillisecond);
  EXPECT_FALSE(this->timer.isExpired(nullptr));
}

TEST(EfficientTimer, RewindKeepsTheTimeoutAndResetClearsIt) {
  tTimerEfficient timer;
  timer.setTimeout(3, kMilliseconds, nullptr);
  timer.start(nullptr);
  EXPECT_TRUE(timer.waitUntilExpired(nullptr));
  timer.rewind();
  EXPECT_FALSE(timer.isRunning());
  EXPECT_EQ(timer.getRemaining(kMilliseconds, nullptr), 4U);
  timer.reset();
  EXPECT_TRUE(timer.isExpired(nullptr));
}

TEST(Waiting, ADeferredServiceMaySpinButNotSleepAndACheckMayDoNeither) {
  for (const auto kind : {tExecutionContext::kDeferredService, tExecutionContext::kInterruptCheck}) {
    const tExecutionContext context(kind);
    const bool maySpin = kind == tExecutionContext::kDeferredService;
    const u64 start = tClock::now();
    // Separate codes, so that the refused sleep cannot keep the spin from running.
    i32 slept = 0;
    i32 spun = 0;
    sleepFor<tTimerPrecise>(1, kMilliseconds, &slept);
    spinFor(200, kNanoseconds, &spun);
    EXPECT_EQ(slept, -50006);
    EXPECT_EQ(spun, maySpin ? 0 : -50006);
    // The 200 ns spin plus one precise tick; a refused wait takes no time.
    EXPECT_EQ(tClock::now() - start, maySpin ? 201U : 0U);
  }
}

}  // namespace
}  // namespace nKTVIBR100
