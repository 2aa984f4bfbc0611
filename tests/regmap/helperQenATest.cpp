#include "regmap/tRegMapHelperQenA.h"
#include "tests/regmap/tMapTest.h"

namespace nKTVIBR100 {
namespace {

constexpr tOrigin kOrigin{"KTQenARegMapHelperp", "tRegMapHelperQenA"};

struct QenxHelper : tMapTest<tRegMapQenA, nSim::tQenxBoard> {
  QenxHelper() : tMapTest(nSim::kPXIQenA) {}

  tRegMapHelperQenA helper{8, &map, status};
};

TEST_F(QenxHelper, InitialisingZeroesTheControlAndTrimRegistersInOrder) {
  tWrites zeros;
  for (u32 index = 0; index <= 52; ++index) {
    if (index != 19) zeros.push_back({index, 0});
  }
  EXPECT_EQ(takeWrites(), zeros);
  helper.setADCMode(1, status);
  expectSteps({{[&] { helper.initialize(status); }, zeros}});
}

TEST_F(QenxHelper, ASetterWritesItsFieldOnlyWhenItChanges) {
  const tStep steps[] = {
      {[&] { helper.setTriggerSource(5, status); }, {{0, 5}}},
      {[&] { helper.setRegister1Bit8(1, status); }, {{1, 0x100}}},
      {[&] { helper.setTriggerCondition(6, status); }, {{2, 6}}},
      {[&] { helper.setTriggerLevelA(0x123456, status); }, {{3, 0x3456}, {5, 0x12}}},
      {[&] { helper.setTriggerLevelB(0xFEDCBA, status); }, {{4, 0xDCBA}, {6, 0xFE}}},
      {[&] { helper.setRegister8Bit1(1, status); }, {{8, 2}}},
      {[&] { helper.setRegister8Bit2(1, status); }, {{8, 6}}},
      {[&] { helper.setTriggerControlBit(1, status); }, {{14, 1}}},
      {[&] { helper.setADCMode(1, status); }, {{15, 1}}},
      {[&] { helper.setRegister17Bit0(1, status); }, {{17, 1}}},
      {[&] { helper.setGain(3, 0x800000, status); }, {{32, 0x80}}},
      {[&] { helper.setGain(7, 0x7F1234, status); }, {{28, 0x1234}, {36, 0x7F}}},
      {[&] { helper.setOffset(7, 0xFFFE8001, status); }, {{44, 0x8001}, {52, 0xFFFE}}},
      {[&] { helper.setOffset(7, 0x00018001, status); }, {{52, 1}}},
  };
  for (const tStep& step : steps) expectSteps({step, {step.action, {}}});
  EXPECT_EQ(helper.getGain(7, status), 0x7F1234u);
  EXPECT_EQ(helper.getOffset(7, status), 0x18001u);
}

TEST_F(QenxHelper, PortsAndLinesAreWrittenEveryTime) {
  const tStep steps[] = {
      {[&] { helper.writeDDSWord(0x12000078, status); }, {{18, 0}, {18, 0x12}, {18, 0}, {18, 0}, {18, 0x78}}},
      {[&] { helper.setRegister9Bit0(1, status); }, {{9, 1}}},
      {[&] { helper.writeConverterResetLine(1, status); }, {{16, 1}}},
      {[&] { helper.writeOverloadRegister(0x81, status); }, {{20, 0x81}}},
      {[&] { helper.setSerialSelect(status); }, {{58, 1}}},
      {[&] { helper.clearSerialSelect(status); }, {{58, 0}}},
      {[&] { helper.setSerialDataOut(1, status); }, {{56, 2}}},
      {[&] { helper.setSerialClock(1, status); }, {{56, 3}}},
  };
  for (const tStep& step : steps) expectSteps({step, step});
}

TEST_F(QenxHelper, ChannelBitsWaitForTheFlushOfTheirRegister) {
  const auto setBits = [&] {
    for (const u32 channel : {0, 3, 7}) helper.setRegister11ChannelBit(channel, true, status);
    helper.setRegister11ChannelBit(3, false, status);
    helper.setRegister12ChannelBit(1, true, status);
    helper.setRegister13ChannelBit(6, true, status);
  };
  expectSteps({
      {setBits, {}},
      {[&] { helper.flushRegister12(status); }, {{12, 0x02}}},
      {[&] { helper.flushRegister11(status); }, {{11, 0x81}}},
      {[&] { helper.flushRegister13(status); }, {{13, 0x40}}},
      {[&] { helper.flushRegister13(status); }, {}},
  });
}

TEST_F(QenxHelper, AtMostOnePairOfTheBoardsChannelsGoesOnTheCalibrationSource) {
  const struct {
    u32 channelCount, first, second;
    bool isAllowed;
  } cases[] = {{8, 0, 1, true}, {8, 6, 7, true}, {8, 1, 2, false}, {8, 1, 6, false}, {4, 1, 6, true}};
  for (const auto& [channelCount, first, second, isAllowed] : cases) {
    tRegMapHelperQenA fresh(channelCount, &map, status);
    board.takeTraffic();
    fresh.setRegister1ChannelBit(first, true, status);
    fresh.setRegister1ChannelBit(second, true, status);
    fresh.commitRegister1(status);
    EXPECT_TRUE(isAllowed ? isClean(status) : takeCode(status, -223046, kOrigin, 200));
    EXPECT_EQ(takeWrites(), (isAllowed ? tWrites{{1, 1 << first | 1 << second}} : tWrites{}));
  }
}

TEST_F(QenxHelper, AChannelThatIsNotThereTouchesNothing) {
  tRegMapHelperQenA small(4, &map, status);
  tRegMapHelperQenA large(9, &map, status);
  board.takeTraffic();
  helper.setGain(8, 1, status);
  EXPECT_TRUE(takeCode(status, -223002, kOrigin, 773));
  small.setOffset(4, 1, status);
  EXPECT_TRUE(takeCode(status, -223002, kOrigin, 802));
  large.setOffset(8, 1, status);
  EXPECT_TRUE(takeCode(status, -223002, kOrigin, 850));

  const tAction others[] = {
      [&] { EXPECT_EQ(helper.getGain(8, status), 0u); },
      [&] { EXPECT_EQ(helper.getOffset(8, status), 0u); },
      [&] { helper.setRegister1ChannelBit(8, true, status); },
      [&] { helper.setRegister11ChannelBit(40, true, status); },
  };
  for (const tAction& action : others) {
    action();
    EXPECT_TRUE(takeCode(status, -223002));
  }
  helper.commitRegister1(status);
  helper.flushRegister11(status);
  EXPECT_TRUE(wasSilent());
  EXPECT_EQ(small.getOffset(4, status), 0u);
}

// The FPGA updater reads a gain back even after its write failed, so the word is kept first; an offset is not.
TEST_F(QenxHelper, AfterAnErrorAGainIsStillKeptButAnOffsetIsNot) {
  board.takeTraffic();
  tStatus2 failed(kErrorUnexpected);
  helper.setGain(2, 0x812345, failed);
  helper.setOffset(2, 0x1234, failed);
  EXPECT_EQ(failed.getCode(), kErrorUnexpected);
  EXPECT_EQ(helper.getGain(2, status), 0x812345u);
  EXPECT_EQ(helper.getOffset(2, status), 0u);
  EXPECT_TRUE(wasSilent());
}

TEST_F(QenxHelper, ReadsComeFromTheBoardAndAreAllOnesAfterAnError) {
  board.stick({20, 0xFFFF, 0x42});
  board.stick({57, 0xFFFF, 0xFFFD});
  EXPECT_EQ(helper.readBoardSignature(status), 0x9E51);
  EXPECT_EQ(helper.readOverloadRegister(status), 0x42);
  EXPECT_EQ(helper.readSerialDataIn(status), 0u);

  tStatus2 failed(-1);
  EXPECT_EQ(helper.readBoardSignature(failed), 0xFFFF);
  EXPECT_EQ(helper.readOverloadRegister(failed), 0xFFFF);
  EXPECT_EQ(helper.readSerialDataIn(failed), 1u);

  board.stick({57, 0xFFFF, 2});
  EXPECT_EQ(helper.readSerialDataIn(status), 1u);
}

}  // namespace
}  // namespace nKTVIBR100
