#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>

#include "platform/os/iDeviceTree.h"
#include "platform/os/tClock.h"
#include "platform/os/timeServices.h"

namespace {

using namespace std::chrono_literals;

// Raises its line at a set time, and holds it until that time is withdrawn.
struct tAlarmBoard final : iBoard {
  u32 getProductID() const override { return 0; }
  bool hasRegion(u32) const override { return false; }
  u32 read(u32, u32, u32) override { return 0; }
  void write(u32, u32, u32, u32) override {}
  u64 advance() override { return isInterrupting() ? tClock::kNever : due.load(); }
  bool isInterrupting() override { return tClock::now() >= due; }
  void connectInputDMA(iSampleSink*) override {}
  void connectOutputDMA(iSampleSource*) override {}

  std::atomic<u64> due = tClock::kNever;
};

struct tCallback final : iInterruptCallback {
  u32 handler() override {
    ++calls;
    work();
    return answer;
  }

  std::function<void()> work = [] {};
  u32 answer = 1;
  std::atomic<int> calls = 0;
};

class Interrupts : public testing::Test {
 protected:
  Interrupts() {
    check.work = [this] { acknowledge(); };
  }
  ~Interrupts() override {
    busDeleteBusObject(bus);
    EXPECT_EQ(slot.getOpenHandleCount(), 0U);
  }

  void raiseIn(u64 nanoseconds) { board.due = tClock::now() + nanoseconds; }
  void acknowledge() { board.due = tClock::kNever; }

  // Starts an action on another thread and answers whether it finishes within the patience.
  bool finishesElsewhere(std::function<void()> action, std::chrono::milliseconds patience) {
    elsewhere.push_back(std::async(std::launch::async, std::move(action)));
    return elsewhere.back().wait_for(patience) == std::future_status::ready;
  }

  tAlarmBoard board;
  tDeviceSlot slot{board};
  tCallback check;
  tCallback service;
  iBus* bus = busNewBusObject(slot.getDeviceNumber(), nullptr);
  u32 handle = bus->attachInterrupt(0, 1, check, service, nullptr);
  std::vector<std::future<void>> elsewhere;
};

TEST_F(Interrupts, ArriveAtTheirTimeDuringAWaitAndAreServicedOnlyWhenClaimed) {
  u64 servicedAt = 0;
  service.work = [&] { servicedAt = tClock::now(); };
  const u64 start = tClock::now();
  raiseIn(300);
  tClock::sleep(1000);
  EXPECT_EQ(servicedAt, start + 300);

  check.answer = 0;
  raiseIn(300);
  tClock::sleep(1000);
  EXPECT_EQ(check.calls, 2);
  EXPECT_EQ(service.calls, 1);
}

TEST_F(Interrupts, TheCheckHoldsTheBusLockAndTheServiceDoesNot) {
  // All bus objects of a device share the lock.
  iBus* other = busNewBusObject(slot.getDeviceNumber(), nullptr);
  const auto takeLock = [&] { runUnderBusLock(*other, nullptr, [] {}); };
  check.work = [&] {
    acknowledge();
    EXPECT_FALSE(finishesElsewhere(takeLock, 20ms));
    EXPECT_FALSE(tTimerTimeWasterSpin::canSleepNow());
  };
  service.work = [&] {
    EXPECT_TRUE(finishesElsewhere(takeLock, 20s));
    EXPECT_TRUE(tTimerTimeWasterSpin::canSleepNow());
    EXPECT_FALSE(tTimerTimeWasterSleep::canSleepNow());
  };
  raiseIn(0);
  tClock::sleep(1);
  EXPECT_EQ(service.calls, 1);
  elsewhere.clear();
  busDeleteBusObject(other);
}

TEST_F(Interrupts, AreHeldBackWhileTheBusLockIsHeld) {
  runUnderBusLock(*bus, nullptr, [&] {
    raiseIn(10);
    runUnderBusLock(*bus, nullptr, [] { tClock::spin(100); });
  });
  EXPECT_EQ(check.calls, 0);
  tClock::spin(1);
  EXPECT_EQ(service.calls, 1);
}

TEST_F(Interrupts, AServiceThatSpinsIsNotReenteredButRunsAgainAfterwards) {
  service.work = [&] {
    if (service.calls > 1) return;
    raiseIn(10);
    tClock::spin(100);
    EXPECT_EQ(check.calls, 2);
    EXPECT_EQ(service.calls, 1);
  };
  raiseIn(0);
  tClock::sleep(1);
  EXPECT_EQ(service.calls, 2);
}

TEST_F(Interrupts, DetachingWaitsForARunningServiceAndEndsDelivery) {
  service.work = [&] { EXPECT_FALSE(finishesElsewhere([&] { bus->detachInterrupt(handle, nullptr); }, 20ms)); };
  raiseIn(0);
  tClock::sleep(1);
  elsewhere.clear();

  raiseIn(0);
  tClock::sleep(1);
  EXPECT_EQ(check.calls, 1);
}

}  // namespace
