/*
 * Pins down, write by write, what the operations of tTKRHelper send to the chip, and what they do
 * when handed an error, a chip without a device, a wrong selector or a group that another thread
 * holds. The operations work from shadows of the registers, so an expected sequence depends on the
 * calls before it, and the list of stepsOfTwoRuns holds only in its order. In a sequence
 * index=value is a write, the value in hexadecimal, and a question mark is a read. takeSequence
 * empties the record, so each check begins where the last one ended.
 */
#include <functional>
#include <thread>

#include "platform/os/tClock.h"
#include "tests/timing/tChipTest.h"

namespace nKTVIBR100 {
namespace {

using TimingHelper = tChipTest;
using tOperation = std::function<void(tTKRHelper&, tStatus2&)>;

constexpr tOrigin kHelperOrigin{"ktdtkrp", "tTKRHelper"};

// initialize makes these writes near its end, and a programAITiming that follows opens with them
// again, though nothing has changed in between.
const std::string kAIDefaults = "AI( )AI 185=1b00 136=32b 77=c020 AI( )AI 13=0 136=32b ";

// Asked from another thread, since the holder of a group may take it again. A group left held shows within a second,
// where the next thread to want it would wait for ever.
testing::AssertionResult areGroupsFree(nKTTKR200::tTKR& chip) {
  // Spent on each group in turn, so even two held groups are reported after about 400
  // milliseconds.
  constexpr i32 kPatienceMilliseconds = 200;
  std::string held;
  std::thread([&] {
    for (nKTTKR200::tTKR::tGroupLock* group : {&chip.firstGroupLock, &chip.secondGroupLock}) {
      // New for each group, since the error of a first timeout would otherwise still stand when
      // the second group is asked for.
      tStatus2 own;
      if (group->acquire(&own, kPatienceMilliseconds)) {
        group->release();
      } else {
        held += " " + std::to_string(group->getGroup());
      }
    }
  }).join();
  if (held.empty()) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "group" << held << " left held";
}

// The AI side is reset first (from 72=4), then the AO side (from 72=8); only then does each get
// its longer setup, from 72=1 and 72=2. The order is part of what is checked.
TEST_F(TimingHelper, InitializationResetsBothSidesAndThenEnablesTheInterruptOutput) {
  helper.initialize(status);
  EXPECT_EQ(takeSequence(),
            "11=0 10=0 "
            "72=4 169=0 171=0 173=0 176=0 73=0 171=100 @4=20 @4=40 @4=4000 @4=8000 176=0 "
            "72=8 170=0 172=0 174=0 179=0 75=0 172=100 @6=2 @6=4 @6=4000 @6=8000 179=0 "
            "72=1 AI( )AI 73=0 @4=80 @4=100 @4=200 @4=400 @4=800 @4=1000 @4=2000 "
            "@8=0 12=c 13=0 87=0 136=0 77=0 62=0 63=0 "
            "72=2 AO( )AO 9=2000 78=0 9=0 @10=0 153=0 39=0 155=0 70=0 157=0 158=0 75=0 78=10 "
            "@6=8 @6=10 @6=80 @6=100 @6=200 @6=400 @6=800 @6=1000 @6=2000 "
            "185=1b00 187=0 AI( )AI 183=1 183=11 183=11 " +
                kAIDefaults + "AI( )AI 83=1 84=1");

  // The value grows in stages, 1, then 801, then 8801, so bit 15 is set only after the other bits
  // stand. Writes that leave the value unchanged still go out and are counted here.
  helper.initInterruptControl(1, status);
  EXPECT_EQ(takeSequence(), "59=1 59=1 59=1 59=801 59=801 59=801 59=8801");
  EXPECT_TRUE(isClean(status));
  EXPECT_TRUE(areGroupsFree(chip));
}

// The second count and the reference trigger are filled in on purpose, to show that they are
// ignored: registers 20 and 21 get no write, and 63=8065 holds only the start trigger, source 5
// with its polarity in bit 15. The first count is loaded less one, 0x12346 as 1 and 2345.
TEST_F(TimingHelper, AITimingWithOneCountLeavesTheReferenceTriggerAlone) {
  initializeQuietly();
  helper.programAITiming({.secondCount = 9,
                          .firstCount = 0x12346,
                          .startTriggerSource = 5,
                          .startTriggerPolarity = 1,
                          .referenceTriggerSource = 9,
                          .referenceTriggerPolarity = 1,
                          .externalGateSource = 7,
                          .startClockSource = 3,
                          .startClockPolarity = 1,
                          .stopSource = 31,
                          .convertClockSource = 4,
                          .convertClockPolarity = 1},
                         status);
  EXPECT_EQ(takeSequence(), kAIDefaults +
                                "AI( )AI 87=0 AI( )AI 87=7 AI( )AI 12=d 63=8065 "
                                "AI( )AI 12=d 13=0 18=1 19=2345 8=20 "
                                "AI( )AI 62=8023 87=7 AI( )AI 62=8fa3 AI( )AI 13=c000 12=202d AI( )AI 83=1 87=8007");
  EXPECT_TRUE(isClean(status));
}

// With the second count in use the reference trigger does reach register 63: source 9 shifted by
// seven is 480, and its polarity is 4000, both within 74e0. The second count of 5 is loaded as 4,
// high half first.
TEST_F(TimingHelper, AITimingWithASecondCountLoadsBothPairs) {
  initializeQuietly();
  tTKRHelper::tAITiming timing{.isContinuous = true,
                               .usesSecondCount = true,
                               .secondCount = 5,
                               .referenceTriggerSource = 9,
                               .referenceTriggerPolarity = 1,
                               .startClockSource = 2,
                               .stopSource = 1,
                               .stopPolarity = 1,
                               .convertClockSource = 3};
  helper.programAITiming(timing, status);
  EXPECT_EQ(takeSequence(), kAIDefaults +
                                "AI( )AI 87=0 AI( )AI 87=0 AI( )AI 12=d 63=74e0 "
                                "AI( )AI 12=f 20=0 21=4 13=2006 18=ffff 19=ffff 8=20 "
                                "AI( )AI 62=22 87=0 AI( )AI 62=40a2 AI( )AI 13=e006 12=180f AI( )AI 83=1 87=8000");

  // A second count of 0 loads 1. Taking one off, as for 5, would wrap round to the longest count
  // instead.
  timing.secondCount = 0;
  helper.programAITiming(timing, status);
  // The spaces at both ends make the search match whole words only, so that 21=1 is not found in
  // 21=10.
  EXPECT_NE(takeSequence().find(" 20=0 21=1 "), std::string::npos);

  // Giving the second count up takes a write of its own.
  timing.usesSecondCount = false;
  // Register 13 goes to c006 first, without the 2000 of a second count, and loses the 6 only in
  // the next write, before the first count is loaded.
  helper.programAITiming(timing, status);
  EXPECT_NE(takeSequence().find(" 12=180f 13=c006 13=c000 18=ffff "), std::string::npos);
}

struct tStep {
  tOperation operation;
  std::string sequence;
  // Whether the operation makes the same writes when it is handed an error.
  bool runsAnyway = false;
};

template <auto kOperation, class... Arguments>
tOperation call(Arguments... arguments) {
  // Mutable because some operations, such as readAIStatus, write their answer into an argument,
  // which here is the copy that the closure holds.
  return [=](tTKRHelper& helper, tStatus2& status) mutable { (helper.*kOperation)(arguments..., status); };
}

// For the arms, which also take a step of the caller's.
template <auto kOperation, class... Arguments>
tOperation callArm(Arguments... arguments) {
  return [=](tTKRHelper& helper, tStatus2& status) mutable { (helper.*kOperation)(arguments..., status, {}); };
}

// An acquisition and then a generation; each step builds on the shadows that the earlier ones left.
std::vector<tStep> stepsOfTwoRuns() {
  using H = tTKRHelper;
  // The interrupt enables show how the steps build on each other: selector 1 gives 73=20, selector
  // 0 then adds its bit for 21, and the disables take them away one by one. The second
  // setAORegister39BitsLocked(2) finds nothing changed and writes nothing. In
  // programAOTimingLocked the 7 is loaded as it is, while 5 and 100 are loaded less one, as 4 and
  // 63.
  return {
      {call<&H::setAnalogTriggerSelect>(2, 1), "AI( )AI 183=12 183=12 183=1a"},
      {call<&H::enableAIInterrupt>(1), "73=20"},
      {call<&H::enableAIInterrupt>(0), "73=21"},
      {callArm<&H::writeAIRegister8BitsLocked>(H::tAIStartBits{.arm = true, .bit8 = true}), "AI( )AI 8=40 8=100"},
      {callArm<&H::writeAIRegister8BitsLocked>(H::tAIStartBits{.bit10 = true, .bit12 = true}), "AI( )AI 8=400 8=1000"},
      {call<&H::writeAIDirectWordLocked>(), "@8=1"},
      {call<&H::readAIStatus>(u16{}), "@4?", true},
      {call<&H::acknowledgeAIInterruptBit13>(), "@4=2000"},
      {call<&H::acknowledgeAIInterruptBit8>(), "@4=100", true},
      {call<&H::setAIRegister8Bit13Locked>(), "AI( 8=2000 )AI"},
      {call<&H::pulseWriteStrobe1Locked>(), "AI( )AI 83=1"},
      {call<&H::disableAIInterrupt>(1), "73=1"},
      {call<&H::disableAIInterrupt>(0), "73=0"},
      {call<&H::pulseWriteStrobe>(0), "82=1"},
      {call<&H::pulseWriteStrobe>(3), "85=1"},

      {call<&H::initializeAOFields>(), "AO( 185=1b20 155=3 157=1000 78=1010 )AO"},
      {call<&H::initializeAOFields>(), "AO( 78=1010 )AO"},
      {call<&H::programAOFieldsLocked>(H::tAOFields{3, 1, 1, 0, 0, 1, 0}), "AO( 153=1 158=2023 70=0 )AO"},
      {call<&H::programAOFieldsLocked>(H::tAOFields{0, 0, 1, 1, 0, 0, 1}), "AO( 153=0 158=60 70=800 )AO"},
      {call<&H::programAOFieldsLocked>(H::tAOFields{0, 0, 0, 0, 1, 1, 1}), "AO( 153=1 158=4000 70=800 )AO"},
      {call<&H::writeAODirectWordWithGroupLock>(2, 1, 0), "AO( @10=0 153=1011 )AO"},
      {call<&H::writeAODirectWordWithGroupLock>(6, 0, 1), "AO( @10=800 153=3001 )AO"},
      {call<&H::setAORegister70BitsLocked>(1, 0, 0), "AO( 70=808 )AO"},
      {call<&H::setAORegister70BitsLocked>(0, 0, 1), "AO( 70=820 )AO"},
      {call<&H::setAORegister39BitsLocked>(2), "AO( 39=8000 )AO"},
      {call<&H::setAORegister39BitsLocked>(2), "AO( )AO"},
      {call<&H::enableAOInterrupt>(3), "75=20"},
      {call<&H::enableAOInterrupt>(2), "75=21"},
      {call<&H::programAOTimingLocked>(H::tAOTiming{1, 7, 5, 100}),
       "AO( 153=3003 39=8000 44=0 45=63 9=20 39=8000 48=0 49=7 9=80 48=0 49=4 )AO"},
      {callArm<&H::setAORegister9Bits6And8Locked>(), "9=140"},
      {call<&H::writeAODirectWord>(0), "@10=801"},
      {call<&H::readWindowPairsLocked>(0U, 0U, true), "@10=1800 @10=1c00 20? 21? 18? 19? @10=c00 @10=800"},
      {call<&H::readWindowPairsLocked>(0U, 0U, false), "@10=800 @10=800 20? 21? 18? 19? @10=800 @10=800"},
      {call<&H::readAOStatus>(u16{}), "@6?", true},
      {call<&H::acknowledgeAOInterruptBit13>(), "@6=2000"},
      {call<&H::acknowledgeAOInterruptBit8>(), "@6=100", true},
      {call<&H::setAORegister9Bit>(), "AO( 9=2000 )AO", true},
      {call<&H::disableAOInterrupt>(3), "75=1"},
      {call<&H::disableAOInterrupt>(2), "75=0"},
      {call<&H::writeAODirectWord>(1), ""},
  };
}

TEST_F(TimingHelper, EachOperationMakesItsWritesAndAfterAnErrorOnlyTheTakeDownsDo) {
  initializeQuietly();
  for (const tStep& step : stepsOfTwoRuns()) {
    // A shadow that the failed call had changed would show in the sequences that follow.
    tStatus2 failed(kErrorUnexpected);
    // The failed call comes first, so that the clean one after it must still give the listed
    // sequence. A step that runs anyway is therefore made twice, and has to write the same both
    // times.
    step.operation(helper, failed);
    EXPECT_EQ(takeSequence(), step.runsAnyway ? step.sequence : "") << step.sequence;
    EXPECT_EQ(failed.getCode(), kErrorUnexpected);
    ASSERT_TRUE(areGroupsFree(chip)) << step.sequence;

    step.operation(helper, status);
    EXPECT_EQ(takeSequence(), step.sequence);
    EXPECT_TRUE(isClean(status));
    ASSERT_TRUE(areGroupsFree(chip)) << step.sequence;
  }
}

// A controller marks the beginning of its run in the arm's step. Outside the bus lock an interrupt check could come
// between the arm and the mark, and an event of the new run would be taken for one of the last; before the writes, or
// after an error, the mark would stand for a run that the board never began.
TEST_F(TimingHelper, AnArmTakesTheCallersStepAfterItsWritesUnderTheSameLockAndNotAfterAnError) {
  using tArm = std::function<void(tTKRHelper&, tStatus2&, const std::function<void()>&)>;
  const struct {
    const char* name;
    tArm arm;
    std::string writes;
  } kArms[] = {
      {"acquisition",
       [](tTKRHelper& chipHelper, tStatus2& own, const std::function<void()>& withArm) {
         chipHelper.writeAIRegister8BitsLocked({.arm = true, .bit8 = true}, own, withArm);
       },
       "AI( )AI 8=40 8=100"},
      {"generation",
       [](tTKRHelper& chipHelper, tStatus2& own, const std::function<void()>& withArm) {
         chipHelper.setAORegister9Bits6And8Locked(own, withArm);
       },
       "9=140"},
  };
  constexpr i32 kFailure = -223000;
  initializeQuietly();
  for (const auto& [name, arm, writes] : kArms) {
    SCOPED_TRACE(name);
    std::vector<std::pair<bool, std::string>> steps;  // whether the bus lock was held, and the traffic by then
    const auto step = [&] {
      // Taking the sequence here splits the traffic at the step: what the arm wrote before it is
      // stored, and anything written after it would show in the next takeSequence.
      steps.emplace_back(tExecutionContext::isIn(tExecutionContext::kBusLocked), takeSequence());
    };
    arm(helper, status, step);
    EXPECT_TRUE(isClean(status));
    EXPECT_EQ(steps, (std::vector<std::pair<bool, std::string>>{{true, writes}}));
    EXPECT_EQ(takeSequence(), "");

    // Handed an error, the arm does nothing at all; and an error on the bus from its first access on withholds the
    // step.
    tStatus2 failed(kFailure);
    arm(helper, failed, step);
    EXPECT_EQ(takeSequence(), "");
    // The bus fails from the arm's first access on.
    board.watchBus([&](const nSim::tAccess& /*access*/) { status.setCode(kFailure); });
    // The watcher sets the same status that the arm was given, so the error arises in the middle
    // of the arm, past any check at its entry.
    arm(helper, status, step);
    // Taken off before the status is cleared, or the next access would set the error again.
    board.watchBus(nullptr);
    takeSequence();
    EXPECT_EQ(status.getCode(), kFailure);
    status.clear();
    // The one step is that of the first, clean call; neither failing call has added another.
    EXPECT_EQ(steps.size(), 1U);
  }
}

TEST_F(TimingHelper, WithoutADeviceEveryOperationSaysSo) {
  // The number after the board's belongs to no device. The constructor is given no status to
  // report that in, so the operations have to, including those that would have nothing to write.
  nKTTKR200::tTKR orphan(deviceNumberOf(board) + 1, 0, nullptr);
  tTKRHelper orphansHelper(orphan);
  std::vector<tStep> steps = stepsOfTwoRuns();
  steps.push_back({call<&tTKRHelper::initialize>(), "initialize"});
  steps.push_back({call<&tTKRHelper::setAIRegister8Bit13>(), "the interrupt check's halt"});
  for (const tStep& step : steps) {
    step.operation(orphansHelper, status);
    EXPECT_TRUE(takeCode(status, -50002)) << step.sequence;
  }
}

TEST_F(TimingHelper, ASelectorOfTheOtherSideOrAFifthStrobeIsRefused) {
  // The AI side takes selectors 0 and 1, the AO side 2 and 3, and the strobes run from 0 to 3.
  // Strobe 0 writes register 82 and strobe 3 register 85, so a fifth would land on 86. The second
  // number of a pair is the line in the origin of the error, which moves when the helper's source
  // does.
  const std::pair<tOperation, i32> refusals[] = {
      {call<&tTKRHelper::enableAIInterrupt>(2), 499},  {call<&tTKRHelper::disableAIInterrupt>(3), 424},
      {call<&tTKRHelper::enableAOInterrupt>(0), 1934}, {call<&tTKRHelper::disableAOInterrupt>(4), 1869},
      {call<&tTKRHelper::pulseWriteStrobe>(4), 2465},
  };
  for (const auto& [operation, line] : refusals) {
    operation(helper, status);
    EXPECT_TRUE(takeCode(status, -223002, kHelperOrigin, line));
  }
  EXPECT_EQ(takeSequence(), "");
}

TEST_F(TimingHelper, StatusWordsAndCountersComeBackFromTheirOwnSide) {
  initializeQuietly();
  // Each side gets a different bit, and the mask 0x0600 covers both, so a read from the wrong side
  // fails.
  board.raiseAIStatus(0x0400);
  board.raiseAOStatus(0x0200);
  u16 word = 0;
  helper.readAIStatus(word, status);
  EXPECT_EQ(word & 0x0600, 0x0400);
  helper.readAOStatus(word, status);
  EXPECT_EQ(word & 0x0600, 0x0200);

  // Both counts need more than sixteen bits, so a swapped or lost half of a register pair would
  // show. The first segment comes back as given, the segment count less one.
  helper.programAOTimingLocked({.firstSegmentSamples = 0x30004, .segmentSamples = 9, .segmentCount = 0x50007}, status);
  u32 remainingSamples = 0;
  u32 segmentCounter = 0;
  helper.readWindowPairsLocked(remainingSamples, segmentCounter, false, status);
  EXPECT_EQ(remainingSamples, 0x30004U);
  EXPECT_EQ(segmentCounter, 0x50006U);
}

TEST_F(TimingHelper, AGroupThatStaysHeldTimesOutAndLeavesTheOtherFree) {
  ASSERT_TRUE(chip.secondGroupLock.acquire(&status));
  // On another thread, because this one holds the group and could take it again. The join lets the
  // status be read afterwards without a guard.
  std::thread([&] { helper.writeAODirectWordWithGroupLock(6, 0, 1, status); }).join();
  chip.secondGroupLock.release();
  EXPECT_TRUE(takeCode(status, -50006));
  EXPECT_EQ(takeSequence(), "");

  // With no patience at all this succeeds only if the group is free at once.
  ASSERT_TRUE(chip.firstGroupLock.acquire(&status, 0));
  chip.firstGroupLock.release();
}

}  // namespace
}  // namespace nKTVIBR100
