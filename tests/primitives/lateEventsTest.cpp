#include <gmock/gmock.h>

#include <optional>

#include "host/tLarxAcquisition.h"
#include "host/tLarxGeneration.h"
#include "host/tQenxAcquisition.h"
#include "platform/framework/iPrimitiveSupervisor.h"
#include "platform/framework/tPrimitiveSettings.h"
#include "platform/os/tClock.h"
#include "platform/streams/streamSupervisors.h"
#include "primitives/larx/tAOEventGenerator.h"
#include "primitives/shared/tAIEventGenerator.h"
#include "tests/support/tDeviceTest.h"

// On a host the deferred service runs on a thread of its own, so an event of one run may reach the controller after the
// caller has stopped that run and started the next. Here the restart comes from an observer that the event generator
// calls ahead of the controller, in the service of the first run's event, which makes that moment exact: the
// controller then hears an event that the interrupt check saw before the run under way began. And the other way round:
// a start that gives up before it arms the board must not cost the run under way its end.

namespace nKTVIBR100 {
namespace {

using nSim::tFault;

struct tLateEvent {
  const nSim::tModel* model;
  bool isOutput;
  // What makes the first run end with an error: an overrun, an underrun, or an end that never shows. Without one it
  // ends at its full count.
  std::optional<tFault> fault;
  // Whether the event comes after the rest of the task has started again and before the controller has, as it can when
  // a host starts the primitives of a task in turn.
  bool startsControllerLast = false;
};

void PrintTo(const tLateEvent& event, std::ostream* out) {
  const char* kinds[] = {"error", "lost completion"};
  *out << event.model->name << (event.isOutput ? " output " : " input ")
       << (!event.fault ? "completion" : kinds[*event.fault == tFault::kLostCompletion])
       << (event.startsControllerLast ? ", controller started last" : "");
}

// Hears one kind of event of a generator through specifications of its own.
template <class CompletionSpecification>
class tListener final : public iErrorObserver, public iTransferCompleteObserver {
 public:
  tListener(iEventGenerator& generator, bool isError, std::function<void()> onEvent, tStatus2& status)
      : _generator(generator), _onEvent(std::move(onEvent)) {
    if (isError) {
      _errors.setObserver(this, status);
      _generator.addObserver(&_errors, status);
    } else {
      _completions.setObserver(this, status);
      _generator.addObserver(&_completions, status);
    }
  }
  ~tListener() override {
    tStatus2 dropped;
    _generator.removeObserver(&_errors, dropped);
    _generator.removeObserver(&_completions, dropped);
  }
  tListener(const tListener&) = delete;
  tListener& operator=(const tListener&) = delete;

  void onError(i32 /*code*/, tStatus2& /*status*/) override { _onEvent(); }
  void onTransferComplete(tStatus2& /*status*/) override { _onEvent(); }

 private:
  iEventGenerator& _generator;
  std::function<void()> _onEvent;
  tErrorObserverSpecification _errors;
  CompletionSpecification _completions;
};

// An acquisition task of the board's own family.
class tEitherAcquisition {
 public:
  tEitherAcquisition(const nSim::tModel& model, const tGUID& device, const nKTVIBCAPS100::tCaps& caps,
                     const nHost::tAcquisitionRequest& request, tStatus2& status)
      : task(model.family == nSim::tFamily::kLarx
                 ? static_cast<nHost::tAcquisition&>(
                       _larx.emplace(device, caps, request, nHost::tLarxAcquisition::k10VoltRange, status))
                 : _qenx.emplace(device, caps, request, status)) {}

 private:
  std::optional<nHost::tQenxAcquisition> _qenx;
  std::optional<nHost::tLarxAcquisition> _larx;

 public:
  // After the two that it may refer to.
  nHost::tAcquisition& task;
};

class LateEvents : public tDeviceTest, public testing::WithParamInterface<tLateEvent> {
 protected:
  static constexpr u32 kScanCount = 512;
  static constexpr u32 kWaveformLength = 64;
  static constexpr u32 kPassCount = 3;
  static constexpr u64 kSettleTime = 1'000'000'000;  // nanoseconds

  LateEvents() : board(plugIn(*GetParam().model)), device(install(board)) { board.removeImperfections(); }

  bool isRunning() { return GetParam().isOutput ? board.isGenerating() : board.isAcquiring(); }
  u64 progress() { return GetParam().isOutput ? board.getGenerationProgress() : board.getAcquisitionProgress(); }

  iEventGenerator& eventGenerator(const nHost::tTask& task, const nKTWUL100::tPrimitiveSettings& events) {
    auto* supervisor = task.getRuntime()->getPrimitive(events.getRuntimePrimitiveID(status), status);
    iEventGenerator* generator =
        GetParam().isOutput ? objectCast<tAOEventGeneratorPrimitiveSupervisor>(supervisor)->getEventGenerator()
                            : objectCast<tAIEventGeneratorPrimitiveSupervisor>(supervisor)->getEventGenerator();
    EXPECT_NE(generator, nullptr);
    return *generator;
  }

  // The first run ends with the event of the case. Its service stops the task and starts it again in its start order
  // ahead of the controller, and a witness after the controller notes what the controller did with the event; where
  // the case says so, the controller is started only then.
  template <class CompletionSpecification>
  void runTwice(nHost::tTask& task, const nKTWUL100::tPrimitiveSettings& events,
                const std::vector<const nKTWUL100::tPrimitiveSettings*>& startOrder,
                const std::function<void()>& launch) {
    const auto startFrom = [&](std::size_t first, std::size_t end) {
      for (std::size_t index = first; index < end; ++index)
        task.control(*startOrder[index], nKTWUL100::kControlStart, status);
    };
    const std::size_t started = GetParam().startsControllerLast ? startOrder.size() - 1 : startOrder.size();
    task.reserve(status);
    iEventGenerator& generator = eventGenerator(task, events);
    ASSERT_TRUE(isClean(status));
    const bool isError = GetParam().fault.has_value();
    const tListener<CompletionSpecification> restarter(
        generator, isError,
        [&] {
          if (hasRestarted) return;
          hasRestarted = true;
          board.repair();
          task.stop(status);
          startFrom(0, started);
          board.recordTraffic();
        },
        status);
    task.commit(status);
    // An observer may spin but not sleep, so the restart in the service must find the clock settled: the starts then
    // do not wait on it.
    tClock::sleep(kSettleTime);
    const tListener<CompletionSpecification> witness(
        generator, isError,
        [&] {
          if (!hasRestarted || heardByController) return;
          heardByController = nSim::busWrites(board.takeTraffic());
          startFrom(started, startOrder.size());
          wasRunningAfterwards = isRunning();
        },
        status);
    if (isError) board.setFault(*GetParam().fault);
    launch();
    ASSERT_TRUE(isClean(status));
    for (int wait = 0; wait < 1000 && !heardByController; ++wait) tClock::sleep(1'000'000);
    ASSERT_TRUE(heardByController.has_value());
    board.recordTraffic(false);
  }

  // After the witness: what the second run came to.
  void expectTheSecondRunToGoOnToItsEnd(u64 fullCount) {
    EXPECT_THAT(*heardByController, testing::IsEmpty());
    EXPECT_TRUE(wasRunningAfterwards);
    for (int wait = 0; wait < 1000 && isRunning(); ++wait) tClock::sleep(1'000'000);
    EXPECT_FALSE(isRunning());
    EXPECT_EQ(progress(), fullCount);
  }

  nSim::tBoard& board;
  tInstalledDevice& device;
  bool hasRestarted = false;
  std::optional<nSim::tWrites> heardByController;
  bool wasRunningAfterwards = false;
};

using LateInputEvents = LateEvents;
using LateOutputEvents = LateEvents;

constexpr std::nullopt_t kCompletion = std::nullopt;

INSTANTIATE_TEST_SUITE_P(, LateInputEvents,
                         testing::Values(tLateEvent{&nSim::kPCIQenB, false, kCompletion},
                                         tLateEvent{&nSim::kPCIQenB, false, tFault::kInputOverrun},
                                         tLateEvent{&nSim::kPCIQenB, false, tFault::kLostCompletion},
                                         tLateEvent{&nSim::kPCIQenB, false, kCompletion, true},
                                         tLateEvent{&nSim::kPXILarB, false, kCompletion},
                                         tLateEvent{&nSim::kPXILarB, false, tFault::kInputOverrun},
                                         tLateEvent{&nSim::kPXILarB, false, tFault::kInputOverrun, true}));
INSTANTIATE_TEST_SUITE_P(, LateOutputEvents,
                         testing::Values(tLateEvent{&nSim::kPXILarA, true, kCompletion},
                                         tLateEvent{&nSim::kPXILarA, true, tFault::kOutputUnderrun},
                                         tLateEvent{&nSim::kPXILarA, true, kCompletion, true}));

TEST_P(LateInputEvents, AnEventOfTheLastRunEndsNothingOfTheNext) {
  const nHost::tAcquisitionRequest request{{0, 1}, 51200, kScanCount};
  tEitherAcquisition either(board.getModel(), device.getGUID(), capsOf(board), request, status);
  nHost::tAcquisition& task = either.task;
  runTwice<tAITransferCompleteObserverSpecification>(
      task, task.events, {&task.stream, &task.coordinator, &task.tap, &task.controller}, [&] { task.start(status); });
  expectTheSecondRunToGoOnToItsEnd(kScanCount);
  // Its own end, and only that, tells the reader that the samples are all there.
  EXPECT_EQ(task.read(status).size(), 2 * kScanCount);
  EXPECT_TRUE(isClean(status));
  task.stop(status);
  task.uncommit(status);
}

TEST_P(LateOutputEvents, AnEventOfTheLastRunEndsNothingOfTheNext) {
  nHost::tLarxGeneration task(device.getGUID(), capsOf(board),
                              {0, 25600, std::vector(kWaveformLength, 2.5), kPassCount}, status);
  // The buffer regenerates, so the second run plays the same samples again.
  runTwice<tAOGenerationCompleteObserverSpecification>(
      task, task.events,
      {&task.stream, &task.coordinator, &task.tap, &task.channels, &task.clock.arbitrator, &task.controller}, [&] {
        task.write(status);
        task.start(status);
      });
  // The writer's wait ends only with the end of the generation: not yet.
  auto* sink = objectCast<nKTFEN100::iBufferOutputStreamPrimitiveSupervisor>(
      task.getRuntime()->getPrimitive(task.stream.getRuntimePrimitiveID(status), status));
  ASSERT_NE(sink, nullptr);
  sink->getWriter(status)->waitUntilDone(0, status);
  EXPECT_TRUE(takeCode(status, -88810));
  expectTheSecondRunToGoOnToItsEnd(kWaveformLength * kPassCount);
  task.waitUntilDone(status);
  EXPECT_TRUE(isClean(status));
  EXPECT_EQ(task.readPosition(status), kWaveformLength * kPassCount);
  EXPECT_TRUE(isClean(status));
  task.stop(status);
  task.uncommit(status);
}

// A start that gives up before it arms the board, here because its wait timer is not found, changes nothing of the
// run under way: that run's end still reaches its reader with a clean status, and the board comes to rest.
class AStartThatGivesUp : public tDeviceTest, public testing::WithParamInterface<nSim::tModel> {
 protected:
  AStartThatGivesUp() : board(plugIn(GetParam())), device(install(board)) { board.removeImperfections(); }

  nSim::tBoard& board;
  tInstalledDevice& device;
};

INSTANTIATE_TEST_SUITE_P(, AStartThatGivesUp, testing::Values(nSim::kPCIQenB, nSim::kPXILarB));

TEST_P(AStartThatGivesUp, BeforeItsArmLeavesTheRunUnderWayToEndAsItWould) {
  constexpr u32 kScans = 2048;
  const nHost::tAcquisitionRequest request{{0}, 51200, kScans};
  tEitherAcquisition either(board.getModel(), device.getGUID(), capsOf(board), request, status);
  nHost::tAcquisition& task = either.task;
  task.reserve(status);
  task.commit(status);
  task.start(status);
  ASSERT_TRUE(isClean(status));
  ASSERT_TRUE(board.isAcquiring());

  // The update refuses the timer, but keeps it for the start.
  task.controller.waitTimer = tTimerIdentifier();
  task.update(task.controller, status);
  EXPECT_TRUE(takeCode(status, -223010));
  task.control(task.controller, nKTWUL100::kControlStart, status);
  EXPECT_TRUE(takeCode(status, -223010));
  EXPECT_TRUE(board.isAcquiring());

  // A read that did not hear the run's end waits out the stream's timeout, and ends with -88810.
  EXPECT_EQ(task.read(status).size(), kScans);
  EXPECT_TRUE(takeCode(status, 0));
  EXPECT_FALSE(board.isAcquiring());
  EXPECT_EQ(board.getAcquisitionProgress(), kScans);
  task.stop(status);
  task.uncommit(status);
  EXPECT_TRUE(isClean(status));
}

}  // namespace
}  // namespace nKTVIBR100
