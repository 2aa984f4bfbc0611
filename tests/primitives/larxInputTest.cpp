/*
 * Commits the settings of an input task's primitives, together or one at a time, and checks what
 * changes on the simulated board. Settings edited before the reserve are used as they stand; later
 * edits reach a primitive through an update. The tests also pin what the primitives remember
 * between commits and what a refused setting leaves behind.
 */
#include <gmock/gmock.h>

#include "core/controlCodes.h"
#include "primitives/tSupervisorFrame.h"
#include "settings/tOverloadLarxPrimitiveSettings.h"
#include "tests/support/tLarxTest.h"

namespace nKTVIBR100 {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

class LarxInput : public tLarxTest {
 protected:
  // The board registers that committing these settings writes. A primitive that takes them is uncommitted again.
  nSim::tWrites writesOfCommit(const nKTWUL100::tPrimitiveSettings& settings) {
    task.update(settings, status);
    // Recording starts after the update and is taken before the uncommit, so that only the
    // commit's own writes count.
    board.recordTraffic();
    task.control(settings, kControlCommit, status);
    const auto writes = registerWrites(board.takeTraffic());
    task.control(settings, kControlUncommit, status);
    return writes;
  }

  nHost::tLarxAcquisition task = makeAcquisition();
};

TEST_F(LarxInput, EachListReachesItsOwnChannelAndField) {
  // The gain word of channel 1 on the calibration map's range 7, in the working area.
  constexpr u32 kGainAddress = 44 + 20 + 48 + 4 * 4;
  auto image = board.getEEPROM();
  image.put(kGainAddress, 0x812345);
  image.mendChecksum();
  board.setEEPROM(image);
  send(device, kDriverControlReset);

  task.channels.channelEnables = {0, 1};
  task.channels.rangeCodes = {0, 4};
  task.channels.calibrationConnect = {1, 2};
  task.channels.calibrationSource = 3;
  task.channels.configFieldC = {2, 1};
  task.channels.configFieldE = {1, 0};
  task.channels.channelStates = {0, 1};
  task.channels.register59Requests = {0, 1};
  task.reserve(status);
  task.commit(status);
  EXPECT_TRUE(isClean(status));

  const auto describe = [&](u32 channel) {
    return std::vector{board.getRegister(8 + channel), board.getRelay(channel, 3),     board.getRelay(channel, 4),
                       board.getRelay(channel, 5),     board.getChannelState(channel), board.getRegister(29 + channel)};
  };
  // Only channel 1's stored gain was changed, so register 30 holds 0x812345 while register 29
  // holds 0x800000.
  EXPECT_THAT(describe(0), ElementsAre(1 << 9, 1, 2, 1, 0, 0x800000));
  EXPECT_THAT(describe(1), ElementsAre(2 << 1 | 1, 2, 1, 2, 1, 0x812345));
  EXPECT_EQ(board.getRegister(5) >> 6 & 3, 3U);
  EXPECT_EQ(board.getRegister(59) >> 10 & 1, 1U);
}

TEST_F(LarxInput, AShortListOrARefusedEntryWritesNothing) {
  task.reserve(status);
  auto tooShort = task.channels;
  tooShort.configFieldE = tChannelList{1};
  auto refused = task.channels;
  refused.rangeCodes = {6, 2};
  for (const auto& settings : {tooShort, refused}) {
    // The short list does have an entry for channel 0, yet nothing is written for that channel
    // either.
    EXPECT_THAT(writesOfCommit(settings), IsEmpty());
    EXPECT_TRUE(takeCode(status, -223002));
  }
}

TEST_F(LarxInput, ARefusedRatioOrDividerIsRefusedEveryTime) {
  task.adc.oversamplingRatio = 32;
  task.clock.arbitrator.clockDivider = 3;
  task.reserve(status);
  // The second round would catch a refused value being remembered as the current one, which would
  // let the same commit pass as unchanged.
  for (int round = 0; round < 2; ++round) {
    task.control(task.adc, kControlCommit, status);
    EXPECT_TRUE(takeCode(status, -223002));
    task.control(task.clock.arbitrator, kControlCommit, status);
    EXPECT_TRUE(takeCode(status, -223002));
  }
}

TEST_F(LarxInput, TheDividerSettlesLongerOnceAfterAChangeOfClockOrRatio) {
  task.divider.settleTime = 1000;
  task.divider.extraSettleTime = 200;
  task.divider.clockChangeSettleTime = 30;
  task.reserve(status);
  // Register 45 takes the settle time times 33, so 1000 + 200 is written as 39600. Without a write
  // to it the result is 0, which matches no expected time.
  const auto settleTime = [&] {
    for (const auto& [index, value] : writesOfCommit(task.clock.arbitrator)) {
      if (index == 45) return value / 33;
    }
    return 0U;
  };
  EXPECT_EQ(settleTime(), 1200U);
  task.clock.arbitrator.clockDivider = 4;
  EXPECT_EQ(settleTime(), 1230U);
  // The extra 30 is spent once, even though the helper uncommits between the calls: the divider is
  // still 4, so nothing has changed.
  EXPECT_EQ(settleTime(), 1200U);
  writesOfCommit(task.adc);
  EXPECT_EQ(settleTime(), 1230U);
  // An unchanged ratio writes nothing, so it does not earn the next divider commit another 30.
  EXPECT_THAT(writesOfCommit(task.adc), IsEmpty());
  EXPECT_EQ(settleTime(), 1200U);
  EXPECT_TRUE(isClean(status));
}

TEST_F(LarxInput, TheTriggerIsProgrammedOnlyWhileEnabled) {
  constexpr u32 kTriggerWindow = 128 + 55;
  const auto describe = [&] {
    return std::vector{board.getRegister(5) >> 10 & 0x3F, board.getRegister(6), board.getRegister(7),
                       board.getTimingRegister(kTriggerWindow) & 0xF};
  };
  task.reserve(status);
  task.trigger.triggerEnable = 1;
  task.trigger.triggerSource = 1;
  task.trigger.triggerCondition = 5;
  task.trigger.triggerLevelA = -2;
  task.trigger.triggerLevelB = 7;
  writesOfCommit(task.trigger);
  // From the top, the six bits are the enable, two for source 1 and three for condition 5. Level
  // -2 becomes 0xFFFFFE, 24-bit two's complement. The timing register repeats enable and source.
  EXPECT_THAT(describe(), ElementsAre(0b1'01'101, 0xFFFFFE, 7, 0b1'001));

  task.trigger.triggerEnable = 0;
  task.trigger.triggerLevelB = 8;
  writesOfCommit(task.trigger);
  // Disabling clears just the two enable bits: level B stays 7 although 8 was asked for.
  EXPECT_THAT(describe(), ElementsAre(0b0'01'101, 0xFFFFFE, 7, 0b0'001));
  EXPECT_TRUE(isClean(status));
}

TEST_F(LarxInput, ARefusedTriggerSettingStopsTheRestOfItsCommit) {
  const struct {
    u32 enable;
    u32 source;
    std::vector<u32> writtenRegisters;
  } kCases[] = {
      // A LarA has no third channel. The enable bit reaches the board before the source is refused.
      {1, 2, {5}},
      {2, 0, {}},
  };
  task.reserve(status);
  for (const auto& [enable, source, writtenRegisters] : kCases) {
    task.trigger.triggerEnable = enable;
    task.trigger.triggerSource = source;
    task.update(task.trigger, status);
    board.recordTraffic();
    task.control(task.trigger, kControlCommit, status);
    const auto traffic = board.takeTraffic();
    EXPECT_TRUE(takeCode(status, -223002)) << enable;
    std::vector<u32> written;
    for (const auto& [index, value] : registerWrites(traffic)) written.push_back(index);
    EXPECT_EQ(written, writtenRegisters) << enable;
    // Neither case gets as far as the timing registers, even where the enable bit was already
    // written.
    EXPECT_THAT(timingWrites(traffic), IsEmpty()) << enable;
  }
}

TEST_F(LarxInput, TheTwoOverloadFlagsStayApartAndAreClearedByReading) {
  tOverloadLarxPrimitiveSettings overload;
  task.add(overload, kOverloadLarxName, status);
  task.reserve(status);
  board.raiseOverload(1, 0);
  board.raiseOverload(0, 1);
  // The first read returns one flag in bit 17 and the other in bit 0; the second returns 0 because
  // reading cleared both.
  for (const u32 mask : {0x00020001, 0}) {
    nKTWUL100::tFixedSizeControlParameterBlock out(4, status);
    task.control(overload, kOverloadReadAndClearMask, status, nullptr, &out);
    EXPECT_EQ(out.readU32(status), mask);
  }
  EXPECT_TRUE(isClean(status));
}

}  // namespace
}  // namespace nKTVIBR100
