#include <gmock/gmock.h>

#include <functional>

#include "core/controlCodes.h"
#include "core/names.h"
#include "platform/os/tClock.h"
#include "platform/routing/tPoolOfRoutingPools.h"
#include "platform/streams/streamAccess.h"
#include "primitives/shared/tAIEventGenerator.h"
#include "settings/tOverloadQenAPrimitiveSettings.h"
#include "tests/support/tEveryPrimitive.h"
#include "tests/support/tQenxTest.h"

namespace nKTVIBR100 {
namespace {

using nSim::tFault;
using nSim::tWrites;

class QenxPrimitives : public tQenxTest {
 protected:
  // The board registers that one control code writes.
  tWrites writesOf(const nKTWUL100::tPrimitiveSettings& settings, u32 code) {
    board.recordTraffic();
    task.control(settings, code, status);
    return registerWrites(board.takeTraffic());
  }

  tInterruptEventGenerator& eventGeneratorOf(const nHost::tQenxAcquisition& acquisition) {
    auto* supervisor = acquisition.getRuntime()->getPrimitive(acquisition.events.getRuntimePrimitiveID(status), status);
    return *static_cast<tInterruptEventGenerator*>(
        objectCast<tAIEventGeneratorPrimitiveSupervisor>(supervisor)->getEventGenerator());
  }

  nHost::tQenxAcquisition task = makeTask();
};

TEST_F(QenxPrimitives, WhatGoesWrongOnTheBoardReachesTheReader) {
  task.reserve(status);
  for (const auto& [fault, code] : {std::pair{tFault::kInputOverrun, -200361},
                                    {tFault::kLostCompletion, -223013},
                                    {tFault::kNeverFinishes, nKTFEN100::kErrorStreamTimedOut}}) {
    board.setFault(fault);
    task.acquire(status);
    EXPECT_TRUE(takeCode(status, code));
    board.repair();
    EXPECT_EQ(task.acquire(status).size(), 256U);
    EXPECT_TRUE(isClean(status));
  }
}

TEST_F(QenxPrimitives, EventsThatAreSwitchedOffNeverReachTheReader) {
  task.controller.reportErrors = 0;
  task.events.disableDoneInterrupt = 1;
  task.reserve(status);
  task.acquire(status);
  EXPECT_TRUE(takeCode(status, nKTFEN100::kErrorStreamTimedOut));
  board.setFault(tFault::kInputOverrun);
  task.acquire(status);
  EXPECT_TRUE(takeCode(status, nKTFEN100::kErrorStreamTimedOut));
}

TEST_F(QenxPrimitives, ErrorReportingFollowsNewSettingsWhileTheTaskRuns) {
  task.controller.reportErrors = 0;
  task.reserve(status);
  task.commit(status);
  task.controller.reportErrors = 1;
  task.update(task.controller, status);
  board.setFault(tFault::kInputOverrun);
  task.start(status);
  task.read(status);
  EXPECT_TRUE(takeCode(status, -200361));
}

TEST_F(QenxPrimitives, ARepeatedCommitAttachesAndSubscribesOnce) {
  task.reserve(status);
  task.commit(status);
  const u32 handles = openHandlesOf(board);
  task.control(task.events, kControlCommit, status);
  EXPECT_TRUE(takeCode(status, -223006));
  task.control(task.controller, kControlCommit, status);
  EXPECT_TRUE(takeCode(status, -223006));
  EXPECT_EQ(openHandlesOf(board), handles);

  task.start(status);
  board.recordTraffic();
  task.read(status);
  EXPECT_TRUE(isClean(status));
  constexpr u32 kClearAIFIFOWindow = 83;
  EXPECT_THAT(timingWrites(board.takeTraffic()), testing::Contains(testing::Key(kClearAIFIFOWindow)).Times(1));
}

TEST_F(QenxPrimitives, TheControllerRefusesAnInhibitedCommitAndUnknownCodes) {
  task.controller.inhibitCommit = 1;
  task.reserve(status);
  task.control(task.controller, kControlCommit, status);
  EXPECT_TRUE(takeCode(status, -200757));
  task.control(task.controller, 5, status);
  EXPECT_TRUE(takeCode(status, -223000));
}

TEST_F(QenxPrimitives, AContinuousAcquisitionIsEndedOnlyByItsStop) {
  using nSim::tAcquisition;
  task.controller.notifyTransferComplete = 0;
  task.reserve(status);
  task.commit(status);
  task.start(status);
  board.raiseAIStatus(tAcquisition::kStatusComplete | tAcquisition::kStatusFinished);
  tClock::sleep(10'000'000);
  EXPECT_TRUE(board.isAcquiring());
  task.stop(status);
  EXPECT_FALSE(board.isAcquiring());
  EXPECT_TRUE(isClean(status));

  // Out of turn a stop still halts the timing and empties the FIFO, and only then is refused.
  board.recordTraffic();
  task.control(task.controller, kControlStop, status);
  EXPECT_TRUE(takeCode(status, -223006));
  EXPECT_THAT(timingWrites(board.takeTraffic()), testing::IsSupersetOf({std::pair{8U, 0x2000U}, {83, 1}}));
}

TEST_F(QenxPrimitives, TheStartWaitsForTheClockToSettle) {
  task.dds.extraSettleTime = 300'000;
  task.reserve(status);
  task.commit(status);
  const u64 committed = tClock::now();
  task.start(status);
  EXPECT_THAT((tClock::now() - committed) / 1000, testing::AllOf(testing::Ge(300'758), testing::Le(305'000)));
}

TEST_F(QenxPrimitives, ANotifyEndsTheWaitOfAStart) {
  // Is called by the thread that sleeps.
  struct tNotifier : iClockClient {
    u64 catchUp() override {
      tStatus2 own;
      runtime->notify(primitiveID, 0, own);
      return tClock::kNever;
    }
    nKTWUL110::iRuntime* runtime;
    u32 primitiveID;
  } notifier;
  notifier.runtime = task.getRuntime();
  notifier.primitiveID = task.controller.getRuntimePrimitiveID(status);

  task.dds.extraSettleTime = 5'000'000;
  task.reserve(status);
  task.commit(status);
  const u64 committed = tClock::now();
  tClock::addClient(notifier);
  task.start(status);
  tClock::removeClient(notifier);
  EXPECT_LT((tClock::now() - committed) / 1000, 100'000U);
  EXPECT_TRUE(board.isAcquiring());
}

TEST_F(QenxPrimitives, ANewTuningWordWaitsUntilTheConvertersAreOverTheirReset) {
  u64 released = 0;
  board.watchBus([&](const nSim::tAccess& access) {
    if (nSim::registerWrites({access}) == tWrites{{16, 1}}) released = tClock::now();
  });
  send(device, kDriverControlReset);
  board.watchBus(nullptr);
  task.dds.tuningWord = 0x10000000;
  task.reserve(status);
  task.control(task.dds, kControlCommit, status);
  EXPECT_THAT((tClock::now() - released) / 1000, testing::AllOf(testing::Ge(176'000), testing::Le(180'000)));
}

TEST_F(QenxPrimitives, ARoutedSyncPulseReleasesTheClockOnceAndHoldsTheStartBack) {
  nKTWEG210::tPoolOfRoutingPools::connect(device.getGUID(), "SyncPulse", "PXIQenAFPGA0/SyncPulseLine", 0, status);
  task.dds.tuningWord = 0x20000000;
  task.dds.resetTime = 400'000;
  task.reserve(status);
  ASSERT_TRUE(isClean(status));

  // The commit gets as far as the release, and finds no memory for its second timer.
  tHeapMonitor::failRequest(2);
  EXPECT_EQ(writesOf(task.dds, kControlCommit), (tWrites{{8, 2}, {8, 6}, {9, 1}}));
  EXPECT_TRUE(takeCode(status, -223000));

  const u64 before = tClock::now();
  task.commit(status);
  task.start(status);
  EXPECT_GE((tClock::now() - before) / 1000, 400'000U);
  task.stop(status);

  EXPECT_EQ(writesOf(task.dds, kControlUncommit), (tWrites{{8, 4}, {8, 0}}));
  EXPECT_EQ(writesOf(task.dds, kControlCommit), tWrites{});
  EXPECT_TRUE(isClean(status));
}

TEST_F(QenxPrimitives, TheChannelSwitchesAreWrittenInOrderAndOnlyWhenTheyChange) {
  task.channels.register1ChannelBits = {0, 0, 1, 2, 0, 0, 0, 0};
  task.channels.register1Bit8 = 1;
  task.channels.register13ChannelBits = {0, 7, 0, 0, 0, 0, 0, 1};
  task.reserve(status);
  EXPECT_EQ(writesOf(task.channels, kControlCommit),
            (tWrites{{1, 0x104}, {1, 0x10C}, {12, 0xFF}, {13, 0x82}, {11, 1}}));
  task.control(task.channels, kControlUncommit, status);
  EXPECT_EQ(writesOf(task.channels, kControlCommit), tWrites{});
  EXPECT_TRUE(isClean(status));
}

TEST_F(QenxPrimitives, BadChannelListsWriteNothing) {
  task.reserve(status);
  for (const auto& [list, code] : {std::pair{tChannelList{0, 2, 2, 0, 0, 0, 0, 0}, -223046}, {{1, 0, 0}, -223002}}) {
    task.channels.register1ChannelBits = list;
    task.update(task.channels, status);
    EXPECT_EQ(writesOf(task.channels, kControlCommit), tWrites{});
    EXPECT_TRUE(takeCode(status, code));
  }
}

TEST_F(QenxPrimitives, AConverterCommitWritesOnlyAChangedSpeedModeAndNeverResets) {
  // The board's record starts the converters at ratio 128.
  const struct {
    u32 mode;
    tWrites writes;
  } kCommits[] = {{0, {}}, {1, {{15, 1}}}, {1, {}}, {2, {{15, 0}}}, {0, {}}};
  task.reserve(status);
  for (const auto& [mode, writes] : kCommits) {
    task.adc.adcSpeedMode = mode;
    task.update(task.adc, status);
    EXPECT_EQ(writesOf(task.adc, kControlCommit), writes) << mode;
    task.control(task.adc, kControlUncommit, status);
  }
  EXPECT_TRUE(isClean(status));
}

TEST_F(QenxPrimitives, TheTriggerIsProgrammedOnlyWhenEnabled) {
  task.trigger.triggerSource = 5;
  task.trigger.triggerCondition = 3;
  task.trigger.triggerLevelA = -2;
  task.trigger.triggerLevelB = 0x123456;
  task.trigger.triggerControl = 1;
  task.reserve(status);
  EXPECT_EQ(writesOf(task.trigger, kControlCommit), tWrites{});

  task.trigger.triggerEnable = 1;
  task.update(task.trigger, status);
  // A commit in the wrong state still programs the board.
  EXPECT_EQ(writesOf(task.trigger, kControlCommit),
            (tWrites{{0, 5}, {2, 3}, {3, 0xFFFE}, {5, 0xFF}, {4, 0x3456}, {6, 0x12}, {14, 1}}));
  EXPECT_TRUE(takeCode(status, -223006));
}

TEST_F(QenxPrimitives, AStoppedClockGetsItsDefaultWordBackAtUncommit) {
  task.dds.tuningWord = 0x01020304;
  task.reserve(status);
  EXPECT_EQ(writesOf(task.dds, kControlCommit), (tWrites{{18, 0}, {18, 1}, {18, 2}, {18, 3}, {18, 4}}));
  task.control(task.dds, kControlUncommit, status);
  EXPECT_EQ(writesOf(task.dds, kControlCommit), tWrites{});
  task.control(task.dds, kControlUncommit, status);

  // The supervisor merges, so this leaves its timers and its peer as they are.
  tDDSQenAPrimitiveSettings change;
  change.setRuntimePrimitiveID(task.dds.getRuntimePrimitiveID(status), status);
  change.stop = true;
  task.update(change, status);
  task.control(task.dds, kControlCommit, status);
  EXPECT_EQ(board.getTuningWord(), 0U);
  task.control(task.dds, kControlUncommit, status);
  EXPECT_EQ(board.getTuningWord(), 0x20000000U);
  EXPECT_TRUE(isClean(status));
}

TEST_F(QenxPrimitives, AFailedClockCommitLeavesNoTimerInTheNextOnesWay) {
  task.reserve(status);
  tHeapMonitor::failRequest(1);
  task.control(task.dds, kControlCommit, status);
  EXPECT_TRUE(takeCode(status, -223000));
  task.control(task.dds, kControlCommit, status);
  EXPECT_TRUE(isClean(status));
  task.control(task.dds, kControlCommit, status);
  EXPECT_TRUE(takeCode(status, -223011));
}

TEST_F(QenxPrimitives, OverloadsAreReportedOnceAndForgottenAtAStart) {
  tOverloadQenAPrimitiveSettings overload;
  task.add(overload, kOverloadQenAName, status);
  task.reserve(status);
  const auto readMask = [&](std::size_t room = 4) {
    nKTWUL100::tFixedSizeControlParameterBlock out(room, status);
    task.control(overload, kOverloadReadAndClearMask, status, nullptr, &out);
    return out.readU32(status);
  };

  board.raiseOverload(0, 0);
  board.raiseOverload(7, 1);
  readMask(2);
  EXPECT_TRUE(takeCode(status, -50175));
  EXPECT_EQ(readMask(), 0x81U);
  EXPECT_EQ(readMask(), 0U);

  board.raiseOverload(3, 0);
  task.control(overload, kControlCommit, status);
  task.control(overload, kControlStart, status);
  EXPECT_EQ(readMask(), 0U);
  task.control(overload, kOverloadReadAndClearMask, status);
  EXPECT_TRUE(takeCode(status, -223001));
}

// Listens to an armed generator. The board stays idle, and the test raises the bits of its status word.
class AIEvents : public QenxPrimitives, public iErrorObserver, public iTransferCompleteObserver {
 protected:
  static constexpr u32 kCompletion = 0x0040;
  static constexpr u32 kFinished = 0x1000;

  ~AIEvents() override { task.getRuntime()->unreserve(status); }

  void arm() {
    task.reserve(status);
    task.control(task.events, kControlCommit, status);
    generator = &eventGeneratorOf(task);
    errors.setObserver(this, status);
    completions.setObserver(this, status);
    for (tObject* each : std::initializer_list<tObject*>{&nobodys, &errors, &completions}) {
      generator->addObserver(each, status);
    }
  }

  // The codes of the errors, and 0 for a completion.
  std::vector<i32> heardAfter(u32 statusBits) {
    board.raiseAIStatus(statusBits);
    tClock::sleep(10'000'000);
    return std::exchange(_heard, {});
  }

  void onError(i32 code, tStatus2& /*status*/) override { _heard.push_back(code); }
  void onTransferComplete(tStatus2& /*status*/) override {
    _heard.push_back(0);
    if (afterCompletion) afterCompletion();
  }

  iEventGenerator* generator = nullptr;
  // Runs in the service of a completion, once its observers have heard of it.
  std::function<void()> afterCompletion;
  tErrorObserverSpecification nobodys;
  tErrorObserverSpecification errors;
  tAITransferCompleteObserverSpecification completions;

 private:
  std::vector<i32> _heard;
};

TEST_F(AIEvents, EitherErrorBitIsReportedAndComesBeforeACompletion) {
  arm();
  EXPECT_THAT(heardAfter(0x0400), testing::ElementsAre(-200361));
  EXPECT_THAT(heardAfter(0x0800 | kCompletion | kFinished), testing::ElementsAre(-200361, 0));
  EXPECT_THAT(heardAfter(0), testing::IsEmpty());
}

TEST_F(AIEvents, AnIgnoredCompletionIsNotEvenAcknowledged) {
  task.events.disableDoneInterrupt = 1;
  arm();
  EXPECT_THAT(heardAfter(0x0400 | kCompletion | kFinished), testing::ElementsAre(-200361));
  EXPECT_EQ(board.getAIStatus() & kCompletion, kCompletion);
}

TEST_F(AIEvents, TheEndMustShowWithinAHundredPolls) {
  arm();
  for (const auto& [showsAtPoll, heard] : {std::pair{101, -223013}, {100, 0}}) {
    // The interrupt check's read comes before the polls.
    board.watchBus([this, readsLeft = showsAtPoll](const nSim::tAccess& access) mutable {
      if (!access.isWrite && --readsLeft == 0) board.raiseAIStatus(kFinished);
    });
    EXPECT_THAT(heardAfter(kCompletion), testing::ElementsAre(heard));
    board.watchBus(nullptr);
    // A commit of the controller clears the status word.
    task.control(task.controller, kControlCommit, status);
    task.control(task.controller, kControlUncommit, status);
  }
}

// An event that the check has taken, but that the generator was disarmed before it could hand on, belonged to the
// arming before: the next one must not report it. A disarm can come between a check and its service wherever the
// service is deferred; here it comes in the service of a completion, which lets the next event's check run first.
TEST_F(AIEvents, ANewArmingHearsNothingThatTheLastOneLeftUnserviced) {
  const struct {
    u32 leftUnserviced;
    u32 next;
    i32 heard;
  } kCases[] = {{0x0400, kCompletion | kFinished, 0}, {kCompletion | kFinished, 0x0400, -200361}};
  arm();
  for (const auto& [leftUnserviced, next, heard] : kCases) {
    afterCompletion = [&, bits = leftUnserviced] {
      board.raiseAIStatus(bits);
      // The check runs while the clock moves; its service waits for this one to return.
      tClock::spin(10'000);
      task.control(task.events, kControlUncommit, status);
    };
    EXPECT_THAT(heardAfter(kCompletion | kFinished), testing::ElementsAre(0));
    afterCompletion = nullptr;
    task.control(task.events, kControlCommit, status);
    EXPECT_THAT(heardAfter(next), testing::ElementsAre(heard)) << leftUnserviced;
  }
  EXPECT_TRUE(isClean(status));
}

TEST_F(AIEvents, OnlyItsOwnKindsOfObserverComeAndGo) {
  arm();
  generator->removeObserver(&errors, status);
  generator->removeObserver(&errors, status);
  EXPECT_TRUE(isClean(status));
  EXPECT_THAT(heardAfter(0x0400), testing::IsEmpty());

  tAOGenerationCompleteObserverSpecification foreign;
  generator->addObserver(&foreign, status);
  EXPECT_TRUE(takeCode(status, -223000));
}

TEST_F(QenxPrimitives, EachCodeStepsOnlyFromItsOwnState) {
  task.reserve(status);
  task.commit(status);
  task.start(status);
  ASSERT_TRUE(isClean(status));
  // Still started: the stop and the uncommit that follow find it where they expect.
  task.control(task.channels, kControlCommit, status);
  EXPECT_TRUE(takeCode(status, -223006));
  task.stop(status);
  task.uncommit(status);
  EXPECT_TRUE(isClean(status));

  // A stop of a bound primitive does not make it committed.
  task.control(task.channels, kControlStop, status);
  EXPECT_TRUE(takeCode(status, -223006));
  task.control(task.channels, kControlUncommit, status);
  EXPECT_TRUE(takeCode(status, -223006));
  EXPECT_EQ(task.acquire(status).size(), 256U);
  EXPECT_TRUE(isClean(status));
}

// A supervisor that gives its hardware object back while the acquisition runs stops and disarms it with the writes of a
// stop and an uncommit; once they are idle, giving them back writes nothing.
TEST_F(QenxPrimitives, AReleaseStopsAndDisarmsAsAStopAndAnUncommitWould) {
  const auto writesToRest = [&](bool isReleasedRunning) {
    nHost::tQenxAcquisition running = makeTask();
    running.reserve(status);
    running.commit(status);
    running.start(status);
    EXPECT_TRUE(takeCode(status, 0));
    EXPECT_TRUE(board.isAcquiring());
    board.recordTraffic();
    giveBackController(running, {&running.controller, &running.events}, isReleasedRunning);
    const tWrites writes = nSim::busWrites(board.takeTraffic());
    EXPECT_FALSE(board.isAcquiring());
    return writes;
  };
  const tWrites stopped = writesToRest(false);
  EXPECT_FALSE(stopped.empty());
  EXPECT_EQ(writesToRest(true), stopped);

  board.recordTraffic();
  {
    nHost::tQenxAcquisition idle = makeTask();
    idle.reserve(status);
    idle.acquire(status);
    board.takeTraffic();
  }
  EXPECT_TRUE(nSim::busWrites(board.takeTraffic()).empty()) << "the take-down of an idle task";
  EXPECT_TRUE(takeCode(status, 0));
}

// An unbind out of turn leaves a running controller its event generator and coordinator, which carry the end of the
// acquisition to the reader.
TEST_F(QenxPrimitives, AnUnbindWhileRunningKeepsTheWayToTheReader) {
  task.reserve(status);
  task.commit(status);
  task.start(status);
  for (const nKTWUL100::tPrimitiveSettings* settings :
       std::initializer_list<const nKTWUL100::tPrimitiveSettings*>{&task.controller, &task.events}) {
    task.getRuntime()->getPrimitive(settings->getRuntimePrimitiveID(status), status)->unbind(status);
    EXPECT_TRUE(takeCode(status, -223006));
  }
  EXPECT_EQ(task.read(status).size(), 256U);
  EXPECT_TRUE(isClean(status));
  EXPECT_FALSE(board.isAcquiring());
}

// A supervisor without a runtime, so that its calls can come in any order.
class SupervisorFrame : public QenxPrimitives, public iPeerLookup {
 protected:
  std::unique_ptr<iPrimitiveSupervisor> initialized(const nKTWUL100::tPrimitiveSettings& settings) {
    auto supervisor =
        nKTKLM100::createByName<iPrimitiveSupervisor>(settings.getSupervisorClassName(status), status.code());
    supervisor->initialize(settings, nullptr, status);
    return supervisor;
  }

  iPrimitiveSupervisor* findPeer(u32 /*primitiveID*/) override { return peer; }

  // Starts a reserved task with a controller of its own in place of the runtime's, linked to the task's peers.
  std::unique_ptr<iPrimitiveSupervisor> startWithOwnController(nHost::tQenxAcquisition& running) {
    iPrimitiveSupervisor& replaced =
        *running.getRuntime()->getPrimitive(running.controller.getRuntimePrimitiveID(status), status);
    replaced.unbind(status);
    replaced.unreserve(status);
    auto controller = initialized(running.controller);
    tRuntimePeers peers(*running.getRuntime());
    controller->link(peers, status);
    controller->reserve(status);
    controller->bind(status);
    using tList = std::initializer_list<const nKTWUL100::tPrimitiveSettings*>;
    for (const auto* settings : tList{&running.adc, &running.channels, &running.dds, &running.trigger}) {
      running.control(*settings, kControlCommit, status);
    }
    controller->control(kControlCommit, nullptr, nullptr, status);
    for (const auto* settings :
         tList{&running.events, &running.tap, &running.coordinator, &running.stream, &running.kernelStream}) {
      running.control(*settings, kControlCommit, status);
    }
    for (const auto* settings : tList{&running.stream, &running.coordinator, &running.tap}) {
      running.control(*settings, kControlStart, status);
    }
    controller->control(kControlStart, nullptr, nullptr, status);
    EXPECT_TRUE(isClean(status));
    EXPECT_TRUE(board.isAcquiring());
    return controller;
  }

  iPrimitiveSupervisor* peer = nullptr;
};

TEST_F(SupervisorFrame, NeverTouchesHardwareThatItDoesNotHold) {
  const auto adc = initialized(task.adc);
  adc->link(*this, status);
  const u64 accesses = board.getAccessCount();
  for (int round = 0; round < 2; ++round) {
    adc->bind(status);
    EXPECT_TRUE(takeCode(status, -223006));
    adc->control(kControlCommit, nullptr, nullptr, status);
    EXPECT_TRUE(takeCode(status, -223006));
    adc->reserve(status);
    adc->unreserve(status);
    EXPECT_TRUE(isClean(status));
  }
  EXPECT_EQ(board.getAccessCount(), accesses);

  initialized(task.controller)->control(kAIControllerForcedCommit, nullptr, nullptr, status);
  EXPECT_TRUE(takeCode(status, -223001));
}

TEST_F(SupervisorFrame, StepsOnlyFromWhereItStands) {
  const auto adc = initialized(task.adc);
  adc->link(*this, status);
  // Never bound, so not to be taken for reserved.
  adc->unbind(status);
  EXPECT_TRUE(takeCode(status, -223006));
  adc->reserve(status);
  // Still reserved, so not to be taken for merely linked.
  adc->link(*this, status);
  EXPECT_TRUE(takeCode(status, -223006));
  adc->unreserve(status);
  adc->unlink(status);
  EXPECT_TRUE(isClean(status));
  expectToAcquire();
}

// An unlink that is handed an error does nothing: the supervisors keep their peers, and the task binds and acquires
// again.
TEST_F(SupervisorFrame, AnUnlinkHandedAnErrorKeepsThePeers) {
  task.reserve(status);
  for (const nKTWUL100::tPrimitiveSettings* settings :
       std::initializer_list<const nKTWUL100::tPrimitiveSettings*>{&task.dds, &task.controller}) {
    iPrimitiveSupervisor& supervisor =
        *task.getRuntime()->getPrimitive(settings->getRuntimePrimitiveID(status), status);
    supervisor.unbind(status);
    tStatus2 handed;
    nKTZEK100::tOrigin{"test", "qenxPrimitivesTest"}.raise(handed, -223000);
    supervisor.unlink(handed);
    EXPECT_EQ(handed.getCode(), -223000);
    supervisor.bind(status);
    EXPECT_TRUE(takeCode(status, 0)) << settings->getSupervisorClassName(status);
  }
  EXPECT_EQ(task.acquire(status).size(), 256U);
  EXPECT_TRUE(isClean(status));
}

TEST_F(SupervisorFrame, AFailedReserveLeavesNothingReserved) {
  const auto unlinked = initialized(task.adc);
  unlinked->reserve(status);
  EXPECT_TRUE(takeCode(status, -223006));

  auto misnamed = task.trigger;
  misnamed.resourceIdentifier = task.adc.resourceIdentifier.get();
  const auto trigger = initialized(misnamed);
  trigger->link(*this, status);
  trigger->reserve(status);
  EXPECT_TRUE(takeCode(status, -89000));
  expectToAcquire();
}

// The unreserve that is handed the error of the settings does nothing; the next, on a status of its own as the
// framework hands it, gives back what was reserved under the identifier of the time.
TEST_F(SupervisorFrame, ReleasesWhatItReservedEvenAfterAnErrorOrNewSettings) {
  const auto adc = initialized(task.adc);
  adc->link(*this, status);
  adc->reserve(status);
  adc->updateSettings(tADCConfigQenAPrimitiveSettings(), status);
  adc->updateSettings(task.dds, status);
  adc->unreserve(status);
  EXPECT_TRUE(takeCode(status, -89000));
  makeTask().reserve(status);
  EXPECT_TRUE(takeCode(status, -200324));
  adc->unreserve(status);
  EXPECT_TRUE(takeCode(status, 0));
  expectToAcquire();
}

TEST_F(SupervisorFrame, RefusesMissingAndWrongPeers) {
  const auto dds = initialized(task.dds);
  dds->link(*this, status);
  EXPECT_TRUE(takeCode(status, -223001));
  peer = dds.get();
  dds->link(*this, status);
  EXPECT_TRUE(takeCode(status, -89000));

  peer = nullptr;
  const auto controller = initialized(task.controller);
  controller->link(*this, status);
  EXPECT_TRUE(takeCode(status, -89000));

  task.controller.waitTimer = tTimerIdentifier();
  initialized(task.controller);
  EXPECT_TRUE(takeCode(status, -223010));
}

TEST_F(SupervisorFrame, AClockCommittedBeforeItIsBoundTunesButLeavesNoTimerBehind) {
  const auto adc = initialized(task.adc);
  adc->link(*this, status);
  adc->reserve(status);
  peer = adc.get();
  task.dds.tuningWord = 0x10000000;
  const auto dds = initialized(task.dds);
  dds->link(*this, status);
  dds->reserve(status);
  ASSERT_TRUE(isClean(status));

  dds->control(kControlCommit, nullptr, nullptr, status);
  EXPECT_TRUE(takeCode(status, -223001));
  EXPECT_EQ(board.getTuningWord(), 0x10000000U);
  dds->bind(status);
  dds->control(kControlCommit, nullptr, nullptr, status);
  EXPECT_TRUE(isClean(status));

  dds->control(kControlUncommit, nullptr, nullptr, status);
  dds->unbind(status);
  for (iPrimitiveSupervisor* each : {dds.get(), adc.get()}) each->unreserve(status);
  EXPECT_TRUE(isClean(status));
  expectToAcquire();
}

// Outside a runtime as well, a supervisor lets go of a hardware object that the driver takes away, as an evicted task
// does, and can reserve the one that takes its place. One that was reserved and never bound lets go of it too, though
// the unbind of its eviction fails.
TEST_F(SupervisorFrame, LetsGoOfHardwareThatTheDriverTakesAway) {
  for (const auto& [code, isBound] : {std::pair{kDriverControlReset, true},
                                      {kDriverControlDestroyHardware, true},
                                      {kDriverControlReset, false},
                                      {kDriverControlDestroyHardware, false}}) {
    SCOPED_TRACE(std::to_string(code) + (isBound ? ", bound and committed" : ", reserved"));
    const auto generator = initialized(task.events);
    generator->link(*this, status);
    generator->reserve(status);
    if (isBound) {
      generator->bind(status);
      generator->control(kControlCommit, nullptr, nullptr, status);
    }
    ASSERT_TRUE(isClean(status));

    send(device, code);
    if (code != kDriverControlReset) send(device, kDriverControlReset);
    generator->reserve(status);
    EXPECT_TRUE(isClean(status));
    generator->unreserve(status);
    generator->unlink(status);
    EXPECT_TRUE(isClean(status));
  }
  expectToAcquire();
}

// An initialize that comes after the first is refused, and takes neither its settings nor its facade.
TEST_F(SupervisorFrame, ALaterInitializeChangesNothing) {
  {
    auto bound = makeTask();
    bound.reserve(status);
    auto inhibited = bound.controller;
    inhibited.inhibitCommit = 1;
    bound.getRuntime()
        ->getPrimitive(bound.controller.getRuntimePrimitiveID(status), status)
        ->initialize(inhibited, nullptr, status);
    EXPECT_TRUE(takeCode(status, -223006));
    bound.commit(status);
    EXPECT_TRUE(isClean(status));
  }
  expectToAcquire();
}

// Before the link as well, a supervisor that does not start afresh keeps what its first initialize gave it: here the
// resource that it reserves.
TEST_F(SupervisorFrame, ASecondInitializeBeforeTheLinkChangesNothing) {
  const auto adc = initialized(task.adc);
  auto misnamed = task.adc;
  misnamed.resourceIdentifier = task.trigger.resourceIdentifier.get();
  adc->initialize(misnamed, nullptr, status);
  EXPECT_TRUE(takeCode(status, -223006));
  adc->link(*this, status);
  adc->reserve(status);
  EXPECT_TRUE(isClean(status));
  adc->unreserve(status);
  adc->unlink(status);
  EXPECT_TRUE(isClean(status));
}

// However a supervisor lets go of an object that runs or is armed, it stops or disarms it first, as an unreserve would:
// when the supervisor is destroyed, and when the driver takes the object away.
TEST_F(SupervisorFrame, EveryReleaseStopsAndDisarmsWhatItHolds) {
  const u32 handlesAtRest = openHandlesOf(board);
  auto events = initialized(task.events);
  events->link(*this, status);
  events->reserve(status);
  events->bind(status);
  events->control(kControlCommit, nullptr, nullptr, status);
  EXPECT_EQ(openHandlesOf(board), handlesAtRest + 1);
  events.reset();
  EXPECT_EQ(openHandlesOf(board), handlesAtRest);

  // A reset of the driver stops the board by itself, so the driver here takes the hardware away without one.
  const struct {
    const char* name;
    std::function<void(std::unique_ptr<iPrimitiveSupervisor>&)> release;
  } kReleases[] = {
      {"destruction", [](auto& supervisor) { supervisor.reset(); }},
      {"hardware destroyed", [&](auto& /*supervisor*/) { send(device, kDriverControlDestroyHardware); }},
  };
  for (const auto& [name, release] : kReleases) {
    auto running = makeTask();
    running.reserve(status);
    auto controller = startWithOwnController(running);
    release(controller);
    EXPECT_FALSE(board.isAcquiring()) << name;
    EXPECT_TRUE(isClean(status)) << name;
    // Makes the hardware again.
    send(device, kDriverControlReset);
  }
}

// A controller whose supervisor is destroyed while it holds it no longer listens to the task's event generator, nor
// reports to its coordinator: it leaves the generator's list, and an overrun that comes afterwards is acknowledged as
// if it had been given back in order. Its release closes its run too, so only the list shows that it forgot a generator
// and a coordinator that may be gone before it.
TEST_F(SupervisorFrame, AControllerDestroyedWhileHeldHearsNoLaterEvent) {
  const auto writesOfALaterOverrun = [&](bool isGivenBackFirst) {
    auto running = makeTask();
    running.reserve(status);
    auto controller = startWithOwnController(running);
    tInterruptEventGenerator& generator = eventGeneratorOf(running);
    EXPECT_TRUE(generator.hasObservers());
    if (isGivenBackFirst) {
      controller->cleanup(status);
      controller->unbind(status);
      controller->unreserve(status);
    }
    controller.reset();
    EXPECT_TRUE(isClean(status));
    EXPECT_FALSE(generator.hasObservers());
    board.recordTraffic();
    board.raiseAIStatus(0x0400);
    tClock::sleep(10'000'000);
    return nSim::busWrites(board.takeTraffic());
  };
  const tWrites givenBack = writesOfALaterOverrun(true);
  EXPECT_FALSE(givenBack.empty());
  EXPECT_EQ(writesOfALaterOverrun(false), givenBack);
}

TEST_F(SupervisorFrame, CleanupStopsAndUncommits) {
  task.reserve(status);
  task.commit(status);
  task.start(status);
  task.getRuntime()->getPrimitive(task.controller.getRuntimePrimitiveID(status), status)->cleanup(status);
  EXPECT_FALSE(board.isAcquiring());
  task.control(task.controller, kControlCommit, status);
  EXPECT_TRUE(isClean(status));
}

}  // namespace
}  // namespace nKTVIBR100
