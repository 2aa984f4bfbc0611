#include <gmock/gmock.h>

#include <chrono>
#include <cmath>
#include <optional>
#include <thread>

#include "core/names.h"
#include "core/tShareableCompositeTimerRegistrar.h"
#include "host/tLarxAcquisition.h"
#include "host/tLarxGeneration.h"
#include "host/tQenxAcquisition.h"
#include "platform/os/tClock.h"
#include "primitives/larx/tAOEventGenerator.h"
#include "primitives/shared/tAIEventGenerator.h"
#include "tests/support/tDeviceTest.h"

// A device's interrupt check and deferred service run on whichever thread waits on the clock. Here a second thread
// keeps waiting, so that they come in the middle of what the test's own thread does to the task. Run under the thread
// sanitizer, these find the accesses that the two threads share unguarded.

namespace nKTVIBR100 {
namespace {

using namespace std::chrono_literals;
using nSim::tFault;

// Waits on the clock over and over, from its construction to its destruction.
class tServingThread {
 public:
  tServingThread() {
    _thread = std::jthread([](const std::stop_token& stop) {
      while (!stop.stop_requested()) tClock::sleep(kStep);
    });
  }

 private:
  static constexpr u64 kStep = 20'000;  // nanoseconds
  std::jthread _thread;
};

// Spins without the clock, so that only the other thread moves it. Answers whether the condition came true in time.
template <class Condition>
bool waitElsewhere(Condition isDone) {
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  while (!isDone()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

class SecondThread : public tDeviceTest, public testing::WithParamInterface<nSim::tModel> {
 protected:
  SecondThread() : board(plugIn(GetParam())), device(install(board)) { board.removeImperfections(); }
  void SetUp() override { ASSERT_TRUE(isClean(status)); }

  bool isLarx() const { return GetParam().family == nSim::tFamily::kLarx; }

  // Reserved. There is one acquisition at a time.
  nHost::tAcquisition& reserveAcquisition(u32 scanCount) {
    const nHost::tAcquisitionRequest request{kChannels, 51200, scanCount};
    nHost::tAcquisition* task = nullptr;
    if (isLarx()) {
      task = &larx.emplace(device.getGUID(), capsOf(board), request, nHost::tLarxAcquisition::k10VoltRange, status);
      voltsPerSampleUnit = larx->voltsPerSampleUnit;
    } else {
      task = &qenx.emplace(device.getGUID(), capsOf(board), request, status);
      voltsPerSampleUnit = nHost::tQenxAcquisition::kVoltsPerSampleUnit;
    }
    task->reserve(status);
    return *task;
  }

  // A whole acquisition, with the other thread serving its end, gives every sample, each from its channel, and a clean
  // status.
  void expectToAcquire(nHost::tAcquisition& task, u32 scanCount, const char* after) {
    for (std::size_t index = 0; index < kChannels.size(); ++index)
      board.connectVoltage(kChannels[index], kVolts[index]);
    task.commit(status);
    task.start(status);
    EXPECT_TRUE(waitElsewhere([&] { return !board.isAcquiring(); })) << after;
    const std::vector<i32> samples = task.read(status);
    ASSERT_EQ(samples.size(), scanCount * kChannels.size()) << after;
    for (std::size_t index = 0; index < samples.size(); ++index) {
      const f64 expected = kVolts[index % kChannels.size()];
      ASSERT_NEAR(samples[index] * voltsPerSampleUnit, expected, 1e-3 * std::abs(expected)) << after << ", " << index;
    }
    task.stop(status);
    task.uncommit(status);
    EXPECT_TRUE(isClean(status)) << after;
  }

  // Stops a started task at once on even runs, and on odd ones once the board has finished.
  void stopOnRun(nHost::tTask& task, int run, bool (nSim::tBoard::*isRunning)()) {
    if (run % 2 == 1) {
      EXPECT_TRUE(waitElsewhere([&] { return !(board.*isRunning)(); })) << run;
    }
    task.stop(status);
    task.uncommit(status);
  }

  // Reads a generation's position until the board has stopped, and a few times more: the other thread hears the end
  // meanwhile, so the reads meet its handling of it. Answers the last position read.
  u64 readThePositionUntilTheEnd(nHost::tLarxGeneration& task) {
    u64 position = 0;
    bool hasEnded = false;
    int readsAfterTheEnd = 0;
    EXPECT_TRUE(waitElsewhere([&] {
      position = task.readPosition(status);
      if (hasEnded) ++readsAfterTheEnd;
      hasEnded = hasEnded || !board.isGenerating();
      return readsAfterTheEnd == kReadsAfterTheEnd;
    }));
    return position;
  }

  // A committed generation that underruns at its first update, and is stopped. Either this thread reads the position
  // while the other serves the underrun, and then whether the stop or the underrun was heard first decides the code,
  // or it reads only once the writer has heard the underrun. Either way nothing was generated, whatever an earlier run
  // came to, and nothing is left running.
  void underrun(nHost::tLarxGeneration& task, bool readsMeanwhile) {
    board.setFault(tFault::kOutputUnderrun);
    task.start(status);
    if (readsMeanwhile) {
      EXPECT_EQ(readThePositionUntilTheEnd(task), 0U);
      task.stop(status);
      task.waitUntilDone(status);
      EXPECT_THAT(std::exchange(status, {}).getCode(), testing::AnyOf(0, -200621));
    } else {
      task.waitUntilDone(status);
      EXPECT_TRUE(takeCode(status, -200621));
      EXPECT_EQ(task.readPosition(status), 0U);
      task.stop(status);
      EXPECT_TRUE(isClean(status));
    }
    EXPECT_FALSE(board.isGenerating());
    board.repair();
  }

  static constexpr int kReadsAfterTheEnd = 5;
  static inline const std::vector<u32> kChannels{0, 1};
  static constexpr f64 kVolts[] = {5, -2};

  nSim::tBoard& board;
  tInstalledDevice& device;
  std::optional<nHost::tQenxAcquisition> qenx;
  std::optional<nHost::tLarxAcquisition> larx;
  f64 voltsPerSampleUnit = 0;
};

INSTANTIATE_TEST_SUITE_P(, SecondThread, testing::ValuesIn(nSim::kModels));

// The end comes as the start returns, or during the stop, or during the uncommit, or after it.
TEST_P(SecondThread, AnEndThatMeetsTheStopOrTheUncommitLeavesTheTaskReadyToRunAgain) {
  const tServingThread server;
  for (const u32 scanCount : {1, 4, 16, 64, 256}) {
    auto& task = reserveAcquisition(scanCount);
    for (int run = 0; run < 4; ++run) {
      task.commit(status);
      task.start(status);
      stopOnRun(task, run, &nSim::tBoard::isAcquiring);
      ASSERT_TRUE(isClean(status)) << scanCount << " scans, run " << run;
    }
    expectToAcquire(task, scanCount, "after the stops");
  }
}

TEST_P(SecondThread, AnOverrunThatMeetsTheStopOrTheUncommitLeavesTheTaskReadyToRunAgain) {
  const tServingThread server;
  auto& task = reserveAcquisition(4096);
  for (int run = 0; run < 8; ++run) {
    board.setFault(tFault::kInputOverrun);
    task.commit(status);
    task.start(status);
    stopOnRun(task, run, &nSim::tBoard::isAcquiring);
    // Whether the stop or the overrun came first decides the code; either way nothing is left running.
    EXPECT_THAT(std::exchange(status, {}).getCode(), testing::AnyOf(0, -200361)) << run;
    EXPECT_FALSE(board.isAcquiring()) << run;
    board.repair();
  }
  expectToAcquire(task, 4096, "after the overruns");
}

using SecondThreadOnOutputs = SecondThread;
INSTANTIATE_TEST_SUITE_P(, SecondThreadOnOutputs, testing::Values(nSim::kPXILarA));

TEST_P(SecondThreadOnOutputs, AGenerationEndsOrIsStoppedWhileTheOtherThreadServesIt) {
  const tServingThread server;
  for (const u32 passCount : {1, 3, 20}) {
    nHost::tLarxGeneration task(device.getGUID(), capsOf(board), {0, 25600, std::vector(64, 2.5), passCount}, status);
    task.reserve(status);
    for (int run = 0; run < 4; ++run) {
      task.commit(status);
      task.write(status);
      task.start(status);
      if (run % 2 == 1) {
        EXPECT_EQ(readThePositionUntilTheEnd(task), 64U * passCount);
      }
      stopOnRun(task, run, &nSim::tBoard::isGenerating);
      ASSERT_TRUE(isClean(status)) << passCount << " passes, run " << run;
    }
    task.commit(status);
    task.write(status);
    underrun(task, /*readsMeanwhile=*/true);
    task.uncommit(status);
    task.generate(status);
    EXPECT_TRUE(isClean(status));
    EXPECT_EQ(task.readPosition(status), 64U * passCount);
    EXPECT_TRUE(isClean(status));
  }
}

// Runs restarted after a stop alone, with no uncommit to drain the event generator between them: the end of one run,
// seen by the other thread in the moment of its stop, must not end the next. Every other run is let go to its end,
// which must come at its full count; the others are stopped a few scans or updates short of it. The AO controller
// waits on the clock for its samples before it arms, so there an earlier run's event is always served before the
// arm: only the input's runs also meet one after it (tests/primitives/lateEventsTest.cpp restarts an output from
// inside the service to reach that).
class Restarts : public SecondThread {
 protected:
  static constexpr int kRuns = 200;
  static constexpr u64 kShortBy = 3;

  // Runs the task over and over from one commit, while the other thread serves it; then, on this thread alone, once
  // more, given back out of order while it runs.
  template <class GeneratorSupervisor, class Launch, class Finish>
  void restartOverAndOver(nHost::tTask& task, const nKTWUL100::tPrimitiveSettings& controller,
                          const nKTWUL100::tPrimitiveSettings& events, u64 fullCount, u64 (nSim::tBoard::*progress)(),
                          bool (nSim::tBoard::*isRunning)(), Launch launch, Finish finish) {
    std::optional<tServingThread> server;
    server.emplace();
    task.commit(status);
    for (int run = 0; run < kRuns; ++run) {
      launch(run);
      ASSERT_TRUE(isClean(status)) << run;
      if (run % 2 == 0) {
        finish();
        EXPECT_EQ((board.*progress)(), fullCount) << run;
      } else {
        ASSERT_TRUE(
            waitElsewhere([&] { return (board.*progress)() >= fullCount - kShortBy || !(board.*isRunning)(); }));
        EXPECT_GE((board.*progress)(), fullCount - kShortBy) << run;
      }
      task.stop(status);
      ASSERT_TRUE(isClean(status)) << run;
      EXPECT_FALSE((board.*isRunning)()) << run;
    }
    task.uncommit(status);
    server.reset();
    EXPECT_TRUE(isClean(status));
    auto* generator = static_cast<tInterruptEventGenerator*>(
        checkedCast<GeneratorSupervisor>(task.getRuntime()->getPrimitive(events.getRuntimePrimitiveID(status), status),
                                         status.code())
            ->getEventGenerator());
    EXPECT_FALSE(generator->hasObservers());

    task.commit(status);
    launch(kRuns);
    EXPECT_TRUE((board.*isRunning)());
    giveBackController(task, {&controller, &events}, /*isOutOfOrder=*/true);
    EXPECT_FALSE((board.*isRunning)());
  }
};

INSTANTIATE_TEST_SUITE_P(, Restarts, testing::Values(nSim::kPCIQenB, nSim::kPXILarB));

TEST_P(Restarts, AnAcquisitionStartedAgainAfterAStopIsEndedOnlyByItsOwnEnd) {
  constexpr u32 kScans = 64;
  auto& task = reserveAcquisition(kScans);
  restartOverAndOver<tAIEventGeneratorPrimitiveSupervisor>(
      task, task.controller, task.events, kScans, &nSim::tBoard::getAcquisitionProgress, &nSim::tBoard::isAcquiring,
      [&](int /*run*/) { task.start(status); },
      [&] {
        EXPECT_EQ(task.read(status).size(), kScans * kChannels.size());
        EXPECT_TRUE(isClean(status));
      });
}

using RestartsOfOutputs = Restarts;
INSTANTIATE_TEST_SUITE_P(, RestartsOfOutputs, testing::Values(nSim::kPXILarA));

TEST_P(RestartsOfOutputs, AGenerationStartedAgainAfterAStopIsEndedOnlyByItsOwnEnd) {
  constexpr u32 kLength = 64;
  constexpr u32 kPasses = 3;
  nHost::tLarxGeneration task(device.getGUID(), capsOf(board), {0, 25600, std::vector(kLength, 2.5), kPasses}, status);
  task.reserve(status);
  // The buffer regenerates: what the first run of a commit was given serves them all. Now and then a run that underruns
  // comes between two others; its error must not end the next.
  restartOverAndOver<tAOEventGeneratorPrimitiveSupervisor>(
      task, task.controller, task.events, kLength * kPasses, &nSim::tBoard::getGenerationProgress,
      &nSim::tBoard::isGenerating,
      [&](int run) {
        if (run == 0 || run == kRuns) task.write(status);
        if (run % 20 == 3) underrun(task, /*readsMeanwhile=*/run % 40 == 3);
        task.start(status);
      },
      [&] {
        task.waitUntilDone(status);
        EXPECT_EQ(task.readPosition(status), kLength * kPasses);
        EXPECT_TRUE(isClean(status));
      });
}

// On the real clock, since a virtual one would let the whole sleep go by before the other thread could speak.
TEST_P(SecondThread, ANotifyFromAnotherThreadEndsTheSleepOfAStart) {
  tClock::setMode(tClock::tMode::kReal);
  auto& task = reserveAcquisition(256);
  task.commit(status);
  // The driver's settle timer holds the start for half a minute.
  const tTimerIdentifier settle{device.getGUID(), kAISubsystemTimerName, 0};
  const tTimerIdentifier longWait{device.getGUID(), "long wait", 0};
  iCompositeTimerTimeout* timer = tShareableCompositeTimerRegistrar::findTimer(settle, status);
  ASSERT_NE(timer, nullptr);
  timer->addTimer(longWait, status);
  timer->setTimeout(longWait, 30, kSeconds, status);
  timer->startTimer(longWait, status);
  ASSERT_TRUE(isClean(status));

  std::atomic<bool> hasStarted = false;
  const u32 controllerID = task.controller.getRuntimePrimitiveID(status);
  std::jthread notifier([&] {
    // Again and again, since a notify that comes before the sleep has begun is forgotten.
    while (!hasStarted) {
      tStatus2 own;
      task.getRuntime()->notify(controllerID, 0, own);
      EXPECT_TRUE(isClean(own));
      std::this_thread::sleep_for(1ms);
    }
  });
  const auto before = std::chrono::steady_clock::now();
  task.start(status);
  hasStarted = true;
  EXPECT_LT(std::chrono::steady_clock::now() - before, 20s);
  EXPECT_TRUE(board.isAcquiring());
  EXPECT_EQ(task.read(status).size(), 256 * kChannels.size());
  task.stop(status);
  task.uncommit(status);
  timer->removeTimer(longWait, status);
  EXPECT_TRUE(isClean(status));
}

}  // namespace
}  // namespace nKTVIBR100
