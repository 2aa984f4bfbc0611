/*
 * Drives whole output generations, and the AO event generator by itself, against a simulated
 * board, then checks the voltages, positions, register writes and error codes that result. A task
 * is built, reserved, committed and started, and the board's clock advances as the test sleeps, so
 * times and update counts can be compared exactly. The tests share one status: takeCode compares
 * its code and leaves it clean for the next step, so an expected error must be taken before
 * isClean is asked. LarxOutput works through complete tasks, while AOEvents commits just the event
 * generator and raises status bits by hand.
 */
#include <gmock/gmock.h>

#include "core/controlCodes.h"
#include "platform/os/tClock.h"
#include "primitives/larx/tAOEventGenerator.h"
#include "primitives/tSupervisorFrame.h"
#include "tests/support/tLarxTest.h"

namespace nKTVIBR100 {
namespace {

using nSim::tGeneration;

class LarxOutput : public tLarxTest {
 protected:
  static constexpr u64 kUpdatePeriod = 1'000'000;  // nanoseconds, at 1000 updates a second

  // Leaves it half way between two updates.
  void launchSlowly(nHost::tLarxGeneration& task) {
    // Exact position checks depend on this coming before the launch: the tests count whole updates
    // from here on.
    board.removeImperfections();
    task.reserve(status);
    launch(task);
    // Half a period keeps every later sleep of whole periods away from an update edge. A sleep of
    // 250 periods then spans exactly 250 updates, where a reading taken on the edge could be off
    // by one.
    tClock::sleep(kUpdatePeriod / 2);
  }
  // Five passes over 400 samples make 2000 updates, or two seconds at this rate. A passCount of 0
  // generates until it is stopped.
  nHost::tLarxGeneration makeSlowGeneration(u32 passCount = 5) {
    return makeGeneration({0, 1000, std::vector(400, 1.0), passCount});
  }
};

TEST_F(LarxOutput, ShowsTheRightVoltsOnEachRangeAndHoldsThemAfterTheStop) {
  board.removeImperfections();
  // Each range gets a level within its limits and a different rate, so a mix-up of ranges or of
  // clock settings shows in the measurement.
  for (const auto& [range, volts, rate] : {std::tuple{nHost::kOutput10Volts, -9.5, 204800.0},
                                           {nHost::kOutput1Volt, 0.75, 30000.0},
                                           {nHost::kOutput100Millivolts, 0.05, 1000.0}}) {
    for (const u32 output : {0, 1}) {
      auto task = makeGeneration({output, rate, {0, volts / 2, volts}, 2, range});
      task.reserve(status);
      task.generate(status);
      ASSERT_TRUE(isClean(status));
      EXPECT_NEAR(board.getUpdateRate(), rate, 1e-3);
      // Dividing by the expected volts makes the tolerance relative, so 0.05 V is held to the same
      // precision as -9.5 V, and the sign cancels. The last sample of the waveform is the level
      // that must remain once the generation has ended.
      EXPECT_NEAR(board.measureOutput(output) / volts, 1, 1e-6) << output << " on " << range;
    }
  }
}

TEST_F(LarxOutput, RunsOnOneRangeWithItsConstantsAndRestsOnAnother) {
  // The gain word of output 1 on the middle one of its three ranges, in the working area.
  constexpr u32 kGainAddress = 44 + 116 + 24 + 4;
  // The checksum is mended after the word is changed and the image is put back before the reset,
  // so that the driver comes up again with the altered constant. Register 53 later shows that it
  // reached the board.
  auto image = board.getEEPROM();
  image.put(kGainAddress, 0x812345);
  image.mendChecksum();
  board.setEEPROM(image);
  send(device, kDriverControlReset);

  // With 0 passes the generation runs until the stop below, so register 23 can be read both
  // running and at rest.
  auto task = makeGeneration({1, 25600, {0.5, 0.5}, 0, nHost::kOutput1Volt});
  task.channels.startOutputFieldB = {0, 1};
  task.channels.stopRangeCodes = {3, 0};
  task.reserve(status);
  launch(task);
  // The two-bit field goes from 1 while running to 3 after the stop, the 3 being the stop range
  // code set above. The bit above it goes from 1 to 0.
  EXPECT_EQ(board.getRegister(23), 0b1'1'01'1U);
  task.stop(status);
  EXPECT_EQ(board.getRegister(23), 0b1'0'11'1U);
  EXPECT_EQ(board.getRegister(53), 0x812345U);
  EXPECT_TRUE(isClean(status));

  // The stop leaves the task committed, so new settings can be followed directly by a start. The
  // status is looked at after both calls, so the check does not tell which of them refused the
  // range code.
  task.channels.rangeCodes = {3, 0};
  task.update(task.channels, status);
  task.start(status);
  EXPECT_TRUE(takeCode(status, -223000));
}

TEST_F(LarxOutput, ReportsItsPositionWhileRunningAndAtTheEnd) {
  auto task = makeSlowGeneration();
  launchSlowly(task);
  u64 expected = task.readPosition(status);
  EXPECT_LE(expected, 1U);
  // The steps add up to 1100 of the 2000 updates, so the task is still running after the last one.
  // They also cross the ends of passes at 400 and 800, which shows that the position counts on and
  // does not wrap with the waveform.
  for (const u64 step : {250, 150, 1, 699}) {
    tClock::sleep(step * kUpdatePeriod);
    EXPECT_EQ(task.readPosition(status), expected += step);
  }
  task.waitUntilDone(status);
  EXPECT_EQ(task.readPosition(status), 2000U);
  task.stop(status);
  // Neither the stop nor the uncommit forgets the final position; the next commit is what sets it
  // back to 0.
  task.uncommit(status);
  EXPECT_EQ(task.readPosition(status), 2000U);
  task.commit(status);
  EXPECT_EQ(task.readPosition(status), 0U);
  EXPECT_TRUE(isClean(status));
}

TEST_F(LarxOutput, AContinuousGenerationCountsOnAndKeepsThePositionOfItsStop) {
  auto task = makeSlowGeneration(0);
  launchSlowly(task);
  const u64 first = task.readPosition(status);
  // 3000 updates are seven and a half passes, so the stop falls inside a waveform. The further
  // sleep after it shows that the position no longer moves.
  tClock::sleep(3000 * kUpdatePeriod);
  task.stop(status);
  EXPECT_FALSE(board.isGenerating());
  tClock::sleep(10 * kUpdatePeriod);
  EXPECT_EQ(task.readPosition(status), first + 3000);
  EXPECT_TRUE(isClean(status));
}

TEST_F(LarxOutput, AContinuousGenerationIsEndedOnlyByItsStop) {
  auto task = makeSlowGeneration(0);
  // The event generator hears of a completion, but the controller of a continuous generation does not listen.
  task.events.disableDoneInterrupt = 0;
  launchSlowly(task);
  board.raiseAOStatus(tGeneration::kStatusComplete);
  // Gives the service of the raised completion time to run; without it the board could seem to go
  // on merely because nothing had handled the event yet.
  tClock::sleep(10 * kUpdatePeriod);
  EXPECT_TRUE(board.isGenerating());
  task.stop(status);
  EXPECT_FALSE(board.isGenerating());
  EXPECT_TRUE(isClean(status));
}

// An output that is given back while it generates is stopped and disarmed with the writes of a stop and an uncommit.
TEST_F(LarxOutput, AReleaseStopsAndDisarmsAsAStopAndAnUncommitWould) {
  // Returns the bus writes that bring a running generation to rest. Recording begins after the
  // launch, so the writes of the set-up stay out of the comparison.
  const auto writesToRest = [&](bool isReleasedRunning) {
    auto running = makeSlowGeneration(0);
    launchSlowly(running);
    EXPECT_TRUE(board.isGenerating());
    board.recordTraffic();
    giveBackController(running, {&running.controller, &running.events}, isReleasedRunning);
    const nSim::tWrites writes = nSim::busWrites(board.takeTraffic());
    EXPECT_FALSE(board.isGenerating());
    return writes;
  };
  const nSim::tWrites stopped = writesToRest(false);
  // Without this, two empty lists would compare equal and the test would pass with nothing
  // written.
  EXPECT_FALSE(stopped.empty());
  EXPECT_EQ(writesToRest(true), stopped);
}

// A commit while the output generates is refused, and starts the controller's position afresh; the release that
// follows with no stop before it must still find the board generating and stop it.
TEST_F(LarxOutput, AReleaseAfterARefusedCommitStillStopsTheGeneration) {
  for (const u32 commit : {1U, 262U}) {
    auto running = makeSlowGeneration(0);
    launchSlowly(running);
    iPrimitiveSupervisor& controller =
        *running.getRuntime()->getPrimitive(running.controller.getRuntimePrimitiveID(status), status);
    // Goes straight to the supervisor, so the refused commit reaches the controller alone and the
    // other primitives stay as they were.
    controller.control(commit, nullptr, nullptr, status);
    EXPECT_TRUE(takeCode(status, -223006));
    EXPECT_TRUE(board.isGenerating());
    // The release is out of turn and reports -223006, but it must do its work all the same: the
    // error does not mean that nothing was done.
    controller.unreserve(status);
    EXPECT_TRUE(takeCode(status, -223006));
    EXPECT_FALSE(board.isGenerating()) << "after control " << commit;
  }
}

TEST_F(LarxOutput, AnUnderrunLeavesThePositionWhereItWasLastRead) {
  auto task = makeSlowGeneration();
  launchSlowly(task);
  tClock::sleep(100 * kUpdatePeriod);
  const u64 lastRead = task.readPosition(status);
  // These 100 updates are played but not read, so the position kept after the underrun must be the
  // earlier reading and not the count that the board had reached.
  tClock::sleep(100 * kUpdatePeriod);
  board.raiseAOStatus(tGeneration::kStatusUnderrun);
  task.waitUntilDone(status);
  EXPECT_TRUE(takeCode(status, -200621));
  EXPECT_FALSE(board.isGenerating());
  EXPECT_EQ(task.readPosition(status), lastRead);
  task.stop(status);
  EXPECT_EQ(task.readPosition(status), lastRead);
  EXPECT_TRUE(isClean(status));

  // A run started again from the same commit has read nothing yet: an underrun leaves it at 0, not where the last run
  // was.
  task.start(status);
  tClock::sleep(100 * kUpdatePeriod);
  board.raiseAOStatus(tGeneration::kStatusUnderrun);
  task.waitUntilDone(status);
  EXPECT_TRUE(takeCode(status, -200621));
  EXPECT_EQ(task.readPosition(status), 0U);
  task.stop(status);
  EXPECT_EQ(task.readPosition(status), 0U);
  EXPECT_TRUE(isClean(status));
}

TEST_F(LarxOutput, AnUnderrunReachesTheWriterUnlessItComesWithTheEnd) {
  auto task = makeGeneration();
  task.reserve(status);
  board.setFault(nSim::tFault::kOutputUnderrun);
  task.generate(status);
  EXPECT_TRUE(takeCode(status, -200621));

  board.repair();
  launch(task);
  // With both bits up at once the completion wins: all samples had been played, so the writer gets
  // a clean status in place of -200621.
  board.raiseAOStatus(tGeneration::kStatusUnderrun | tGeneration::kStatusComplete);
  task.waitUntilDone(status);
  EXPECT_TRUE(isClean(status));
  EXPECT_FALSE(board.isGenerating());
}

TEST_F(LarxOutput, AStartWithoutSamplesGivesUpAfterHalfASecond) {
  auto task = makeGeneration();
  task.reserve(status);
  task.commit(status);
  const u64 before = tClock::now();
  // Starts the controller alone after a commit, with no samples written, so its wait for them has
  // to run out.
  task.control(task.controller, kControlStart, status);
  EXPECT_TRUE(takeCode(status, -223047));
  // Integer division drops the part below a millisecond, so anything from 500 ms up to just under
  // 501 ms passes.
  EXPECT_EQ((tClock::now() - before) / 1'000'000, 500U);
  EXPECT_FALSE(board.isGenerating());
}

// A start that gives up halts the output as a stop would, and the writer that waits on the stream hears of the failure
// at once instead of waiting out its time.
TEST_F(LarxOutput, AStartWithoutSamplesHaltsTheOutputAndTellsTheWriter) {
  constexpr u32 kCommandWindow = 9;
  constexpr u32 kHaltBit = 1U << 13;
  auto task = makeGeneration();
  task.reserve(status);
  task.commit(status);
  // Recorded from after the commit, so a halt found below was written by the start itself.
  board.recordTraffic();
  task.start(status);
  EXPECT_TRUE(takeCode(status, -223047));
  const nSim::tWrites writes = nSim::timingWrites(board.takeTraffic());
  EXPECT_TRUE(std::ranges::any_of(writes, [](const auto& write) {
    // Tests the one bit by mask, since a write to this window may carry other command bits with
    // it.
    return write.first == kCommandWindow && (write.second & kHaltBit) != 0;
  })) << "no halt";
  const u64 before = tClock::now();
  // The first -223047 has already been taken from the status, so this one comes by way of the
  // stream. The clock standing still proves that the wait did not run.
  task.waitUntilDone(status);
  EXPECT_TRUE(takeCode(status, -223047));
  EXPECT_EQ(tClock::now(), before);
  EXPECT_FALSE(board.isGenerating());
}

TEST_F(LarxOutput, TheControllerRefusesAnInhibitedCommitAndUnknownCodes) {
  auto task = makeGeneration();
  task.controller.inhibitCommit = 1;
  task.reserve(status);
  task.commit(status);
  EXPECT_TRUE(takeCode(status, -200758, {kComponentName, "tAOController"}, 222));
  // One of the codes is meant for the divider: a code that another primitive knows is refused here
  // just like an unknown one.
  for (const u32 code : {5U, u32{kDividerProgram}}) {
    task.control(task.controller, code, status);
    EXPECT_TRUE(takeCode(status, -223000)) << code;
  }
}

// Listens to an armed AO event generator. The board stays idle, and the test raises the bits of its AO status word.
class AOEvents : public tLarxTest, public iErrorObserver, public iTransferCompleteObserver {
 protected:
  // Members are destroyed in reverse order, the observer specifications ahead of the task.
  // Unreserving in the body, before any of them goes, keeps an armed generator from outliving the
  // observers registered with it.
  ~AOEvents() override { task.getRuntime()->unreserve(status); }

  void arm() {
    task.reserve(status);
    // Commits the event generator and not the controller, so what the test hears comes from the
    // bits it raises and no generation is running.
    task.control(task.events, kControlCommit, status);
    auto* supervisor = task.getRuntime()->getPrimitive(task.events.getRuntimePrimitiveID(status), status);
    generator = objectCast<tAOEventGeneratorPrimitiveSupervisor>(supervisor)->getEventGenerator();
    errors.setObserver(this, status);
    completions.setObserver(this, status);
    generator->addObserver(&errors, status);
    generator->addObserver(&completions, status);
  }

  // The codes of the errors, and 0 for a completion.
  std::vector<i32> heardAfter(u32 statusBits) {
    board.raiseAOStatus(statusBits);
    tClock::sleep(10'000'000);
    // Hands over the events and empties the list, so each call returns what came since the last
    // one, in the order it was heard.
    return std::exchange(_heard, {});
  }

  void onError(i32 code, tStatus2& /*status*/) override { _heard.push_back(code); }
  void onTransferComplete(tStatus2& /*status*/) override { _heard.push_back(0); }

  nHost::tLarxGeneration task = makeGeneration();
  iEventGenerator* generator = nullptr;
  tErrorObserverSpecification errors;
  tAOGenerationCompleteObserverSpecification completions;

 private:
  std::vector<i32> _heard;
};

TEST_F(AOEvents, AnUnderrunIsAnErrorUnlessTheGenerationEndsWithIt) {
  arm();
  EXPECT_THAT(heardAfter(tGeneration::kStatusUnderrun), testing::ElementsAre(-200621));
  EXPECT_THAT(heardAfter(tGeneration::kStatusUnderrun | tGeneration::kStatusComplete), testing::ElementsAre(0));
  // Raising no bits brings nothing, which shows that the two earlier events were acknowledged and
  // are not reported again.
  EXPECT_THAT(heardAfter(0), testing::IsEmpty());
  EXPECT_TRUE(isClean(status));
}

TEST_F(AOEvents, AnIgnoredCompletionIsNeitherHeardNorAcknowledged) {
  // Must be set before arm, whose commit puts it into effect.
  task.events.disableDoneInterrupt = 1;
  arm();
  // The completion hides the underrun even though it is itself ignored, so neither observer is
  // called.
  EXPECT_THAT(heardAfter(tGeneration::kStatusUnderrun | tGeneration::kStatusComplete), testing::IsEmpty());
  EXPECT_EQ(board.getAOStatus() & tGeneration::kStatusComplete, tGeneration::kStatusComplete);
  EXPECT_TRUE(isClean(status));
}

TEST_F(AOEvents, TakesOnlyTheObserversOfTheOutputSide) {
  arm();
  tAITransferCompleteObserverSpecification foreign;
  generator->addObserver(&foreign, status);
  EXPECT_TRUE(takeCode(status, -223000));
  generator->removeObserver(&errors, status);
  // The completion observer is still registered, but an underrun is not its kind of event.
  EXPECT_THAT(heardAfter(tGeneration::kStatusUnderrun), testing::IsEmpty());
  EXPECT_TRUE(isClean(status));
}

TEST_F(LarxOutput, RefusesWhatItCannotDo) {
  using tTask = nHost::tLarxGeneration;
  // Each row spoils one setting of an otherwise good task. The code depends on which primitive
  // meets the bad value: the ID 99 alone gives -223000, -89000 or -223001.
  const struct {
    void (*spoil)(tTask&);
    i32 code;
  } kCases[] = {
      {[](tTask& task) { task.controller.eventGeneratorPrimitiveID = 99; }, -223000},
      {[](tTask& task) { task.controller.eventGeneratorPrimitiveID = task.coordinator.tapID.get(); }, -89000},
      {[](tTask& task) { task.divider.ddsPrimitiveID = 99; }, -89000},
      {[](tTask& task) { task.clock.arbitrator.dividerPrimitiveID = 99; }, -223001},
      {[](tTask& task) { task.channels.stopRangeCodes = tChannelList{3}; }, -223002},
      {[](tTask& task) { task.interpolation.interpolationFactor = 3; }, -223002},
      {[](tTask& task) { task.dac.dacOversamplingRatio = 64; }, -223002},
  };
  for (const auto& each : kCases) {
    // A new task for each row, so that one spoiled setting cannot affect the next case.
    auto task = makeGeneration();
    each.spoil(task);
    task.reserve(status);
    task.commit(status);
    // The pointer difference is the row's index, which names the failing case in the output.
    EXPECT_TRUE(takeCode(status, each.code)) << &each - kCases;
  }
}

}  // namespace
}  // namespace nKTVIBR100
