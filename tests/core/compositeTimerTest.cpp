/*
 * Drives a composite timer and the static registrar of such timers, checking what they return, how
 * long they sleep and which error they leave in status. Timers are added by identifier, started
 * one by one and waited for together; the registrar hands out composites by identifier without
 * owning them. Sleep lengths can be compared exactly because the clock is simulated, except in the
 * test that switches it to kReal. takeCode leaves status clean, on which the next step of a test
 * depends.
 */
#include <functional>
#include <future>

#include "core/tShareableCompositeTimerRegistrar.h"
#include "platform/os/tClock.h"
#include "tests/support/tModuleTest.h"

namespace nKTVIBR100 {
namespace {

using tRegistrar = tShareableCompositeTimerRegistrar;

// takeCode compares the origin and source line of an error as well as its code, so the line
// numbers in these tests have to follow when lines shift in the sources that report them.
constexpr tOrigin kTimerOrigin{"ziderav", "tCompositeTimerTimeoutSleepGuaranteed"};
constexpr tOrigin kRegistrarOrigin{"ziderav", "tShareableCompositeTimerRegistrar"};
constexpr u64 kMillisecond = 1'000'000;

tTimerIdentifier id(i32 instance) { return {tGUID(), "settle", instance}; }

class CompositeTimer : public tModuleTest {
 protected:
  void add(i32 instance, u64 milliseconds) {
    timer->addTimer(id(instance), status);
    timer->setTimeout(id(instance), milliseconds, kMilliseconds, status);
  }

  void run(i32 instance, u64 milliseconds) {
    add(instance, milliseconds);
    timer->startTimer(id(instance), status);
  }

  // The division drops a started millisecond, so 53 means at least 53 ms and less than 54.
  u64 millisecondsSlept() {
    const u64 start = tClock::now();
    timer->sleepUntilExpired(status);
    return (tClock::now() - start) / kMillisecond;
  }

  std::unique_ptr<iCompositeTimerTimeout> timer = iCompositeTimerTimeout::create(status);
};

TEST_F(CompositeTimer, SleepsForTheLongestOfTheRunningTimers) {
  EXPECT_TRUE(timer->areAllExpired(status));
  add(0, 500);
  EXPECT_EQ(millisecondsSlept(), 0U);

  run(1, 20);
  run(2, 50);
  run(3, 5);
  // 50 ms for the longest running timer plus its 1 ms tick. The 500 ms of timer 0 do not count,
  // since it was never started.
  EXPECT_EQ(timer->getLongestRemainingTime(kMicroseconds, status), 51'000U);
  // Beyond the timer's own tick: a step for the rounding, and the deadline's tick.
  EXPECT_EQ(millisecondsSlept(), 53U);
  EXPECT_EQ(millisecondsSlept(), 0U);

  // A stopped timer does not lengthen the sleep, yet it keeps the whole from counting as expired
  // until it is removed.
  EXPECT_FALSE(timer->areAllExpired(status)) << "one was never started";
  timer->removeTimer(id(0), status);
  EXPECT_FALSE(timer->hasTimer(id(0), status));
  EXPECT_TRUE(timer->areAllExpired(status));
  EXPECT_TRUE(isClean(status));
}

TEST_F(CompositeTimer, AStopKeepsTheElapsedTimeAndAResetTheTimeout) {
  run(0, 10);
  tClock::sleep(4 * kMillisecond);
  timer->stopTimer(id(0), status);
  // Time that passes while stopped must not be added, so 4 ms are expected and not 8.
  tClock::sleep(4 * kMillisecond);
  EXPECT_FALSE(timer->isTimerStarted(id(0), status));
  EXPECT_EQ(timer->getElapsedTime(id(0), kMilliseconds, status), 4U);

  timer->resetTimer(id(0), status);
  timer->startTimer(id(0), status);
  // The refused second add leaves the running timer alone: it still has its 10 ms timeout plus a
  // tick, 11 in all.
  timer->addTimer(id(0), status);
  EXPECT_TRUE(takeCode(status, -223011, kTimerOrigin, 125));
  EXPECT_TRUE(timer->isTimerStarted(id(0), status));
  EXPECT_EQ(timer->getLongestRemainingTime(kMilliseconds, status), 11U);
}

TEST_F(CompositeTimer, EachOperationOnAnUnknownTimerNamesItsOwnLine) {
  add(1, 1);
  const std::pair<i32, std::function<void()>> kOperations[] = {
      {158, [&] { timer->removeTimer(id(0), status); }},
      {220, [&] { timer->startTimer(id(0), status); }},
      {252, [&] { timer->stopTimer(id(0), status); }},
      {284, [&] { timer->resetTimer(id(0), status); }},
      {318, [&] { timer->isTimerStarted(id(0), status); }},
      {354, [&] { timer->getElapsedTime(id(0), kSeconds, status); }},
      {394, [&] { timer->setTimeout(id(0), 1, kSeconds, status); }},
  };
  for (const auto& [line, operation] : kOperations) {
    operation();
    EXPECT_TRUE(takeCode(status, -223010, kTimerOrigin, line));
  }
  // Timer 0 is unknown here too, but the unit is checked first and its error is the one reported.
  timer->setTimeout(id(0), 1, kInvalidTimeUnit, status);
  EXPECT_TRUE(takeCode(status, -223002, kTimerOrigin, 378));
}

TEST_F(CompositeTimer, ATimerThatGotNoMemoryFailsEveryWaitUntilItIsRemoved) {
  // The identifier stays listed although its timer could not be allocated, so the waits report the
  // failure instead of passing over it.
  tHeapMonitor::failRequest(1);
  add(0, 1);
  EXPECT_TRUE(takeCode(status, -223000));
  timer->areAllExpired(status);
  EXPECT_TRUE(takeCode(status, -223000, kTimerOrigin, 533));
  timer->sleepUntilExpired(status);
  EXPECT_TRUE(takeCode(status, -223000, kTimerOrigin, 614));
  timer->removeTimer(id(0), status);
  timer->sleepUntilExpired(status);
  EXPECT_TRUE(isClean(status));
}

TEST_F(CompositeTimer, IsNotCreatedWithoutItsLock) {
  // The fixture's timer exists already, so the count covers the requests of this create alone; an
  // allocation added ahead of the lock would change which one fails.
  tHeapMonitor::failRequest(2);
  EXPECT_EQ(iCompositeTimerTimeout::create(status), nullptr);
  EXPECT_TRUE(takeCode(status, -50352));
}

TEST_F(CompositeTimer, AnAbortBeforeTheSleepIsForgotten) {
  run(0, 20);
  timer->abortSleep();
  EXPECT_GE(millisecondsSlept(), 20U);
}

TEST_F(CompositeTimer, ASecondThreadAbortsASleepOnTheRealClock) {
  using namespace std::chrono_literals;
  tClock::setMode(tClock::tMode::kReal);
  run(0, 30'000);
  // The sleeping thread writes status, so this thread leaves it alone until get() has returned.
  auto sleeper = std::async(std::launch::async, [&] { return millisecondsSlept(); });
  EXPECT_EQ(sleeper.wait_for(20ms), std::future_status::timeout);
  // More than once, since on a busy machine the sleep may not have begun.
  while (sleeper.wait_for(1ms) != std::future_status::ready) timer->abortSleep();
  // Less than the 30 s timeout, so the abort ended the sleep; the timer itself runs on.
  EXPECT_LT(sleeper.get(), 20'000U);
  EXPECT_FALSE(timer->areAllExpired(status));
  EXPECT_TRUE(isClean(status));
}

using Registrar = CompositeTimer;

TEST_F(Registrar, KeepsTheFirstTimerOfEachIdentifierUntilItIsUnregistered) {
  const auto other = iCompositeTimerTimeout::create(status);
  tRegistrar::registerTimer(id(0), timer.get(), status);
  tRegistrar::registerTimer(id(1), other.get(), status);
  tRegistrar::registerTimer(id(0), other.get(), status);
  EXPECT_TRUE(takeCode(status, -223012, kRegistrarOrigin, 182));
  tRegistrar::registerTimer(id(2), nullptr, status);
  EXPECT_TRUE(takeCode(status, -223010, kRegistrarOrigin, 162));
  EXPECT_EQ(tRegistrar::findTimer(id(0), status), timer.get());

  tRegistrar::unregisterTimer(id(0), status);
  EXPECT_FALSE(tRegistrar::isRegistered(id(0), status));
  EXPECT_EQ(tRegistrar::findTimer(id(1), status), other.get());
  tRegistrar::unregisterTimer(id(0), status);
  EXPECT_TRUE(takeCode(status, -223010, kRegistrarOrigin, 223));
  EXPECT_EQ(tRegistrar::findTimer(id(0), status), nullptr);
  EXPECT_TRUE(takeCode(status, -223010, kRegistrarOrigin, 324));
}

TEST_F(Registrar, RefusesEverythingWhileClosedButKeepsItsEntries) {
  tRegistrar::registerTimer(id(0), timer.get(), status);
  tRegistrar::close(status);
  tRegistrar::registerTimer(id(1), timer.get(), status);
  EXPECT_TRUE(takeCode(status, -223000, kRegistrarOrigin, 157));
  tRegistrar::unregisterTimer(id(0), status);
  EXPECT_TRUE(takeCode(status, -223000, kRegistrarOrigin, 202));
  EXPECT_FALSE(tRegistrar::isRegistered(id(0), status));
  EXPECT_TRUE(takeCode(status, -223000, kRegistrarOrigin, 246));
  EXPECT_EQ(tRegistrar::findTimer(id(0), status), nullptr);
  EXPECT_TRUE(takeCode(status, -223000, kRegistrarOrigin, 291));

  tHeapMonitor::failRequest(1);
  tRegistrar::open(status);
  EXPECT_TRUE(takeCode(status, -50352, kRegistrarOrigin, 114));
  tRegistrar::open(status);
  // Found again after the retry: neither the close, the refused unregister nor the failed open
  // dropped the entry.
  EXPECT_TRUE(tRegistrar::isRegistered(id(0), status));
}

}  // namespace
}  // namespace nKTVIBR100
