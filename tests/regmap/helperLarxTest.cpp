/*
 * Checks tRegMapHelperLarx against a simulated board by comparing the exact order of register
 * writes, as pairs of index and value, that its calls cause. A test typically runs a setter or
 * leaves a request, commits it, and lets expectSteps compare the traffic; getters of the board
 * then show where relays, channel states or the trim ended up. Steps within a test build on each
 * other, because register words keep the bits set earlier. The last tests hold flags and
 * countdowns of the board stuck and look at error code, reported line, number of polls and elapsed
 * time.
 */
#include <map>

#include "platform/os/tClock.h"
#include "regmap/tRegMapHelperLarx.h"
#include "tests/regmap/tMapTest.h"

namespace nKTVIBR100 {
namespace {

using nSim::tLarxBoard;

// The place that errors of the helper are expected to report, together with a line number given by
// the test.
constexpr tOrigin kOrigin{"KTLarxRegMapHelperp", "tRegMapHelperLarx"};
constexpr std::pair<u32, u32> kStrobe{28, 0xFFFF};
constexpr std::pair<u32, u32> kHandshake{44, 330000};

// Two inputs, which take their states over the lanes, and two outputs.
struct LarAHelper : tMapTest<tRegMapLarx, tLarxBoard> {
  explicit LarAHelper(const nSim::tModel& model = nSim::kPXILarA)
      : tMapTest(model), helper(&map, model.inputCount, model.outputCount, status) {}

  // Both lambdas hold this rather than the helper, so they may be declared before it, but they
  // must not run until it is built.
  const tAction commit = [this] { helper.commit(status, false); };
  const tAction commitWithSettling = [this] { helper.commitWithSettling(status, false); };
  tRegMapHelperLarx helper;
};

// Four inputs, which take their states directly.
struct LarBHelper : LarAHelper {
  LarBHelper() : LarAHelper(nSim::kPXILarB) {}
};

// What the lanes of register 51 carry when the first lanes send these states: a start, an address byte, a register
// byte and two data bytes, each byte with a ninth clock, and a stop. Every step of the lines is followed by the board's
// ready strobe and the pacing count.
tWrites laneTransfer(std::initializer_list<u32> states) {
  // Indexed by channel state. The top byte goes out first: state 0 sends 40, 00, CD, 00.
  constexpr u32 kMessages[] = {0x4000'CD00, 0x4000'0002, 0x4000'0000};
  constexpr u32 kAllClocks = 0xAA;
  // Even bits are the data lines of the four lanes, odd bits their clocks. The start is the data
  // falling while the clocks are high: 0xFF, then 0xAA, then all low.
  std::vector<u32> lines{0xFF, kAllClocks, 0};
  for (i32 byte = 3; byte >= 0; --byte) {
    // Clock 0 of the nine is the one with the data line low.
    for (i32 clock = 8; clock >= 0; --clock) {
      // Lane n puts its bit at position 2n. For states {0, 1}, byte 1 and clock 8, lane 0 takes
      // bit 15 of 0x4000CD00, a 1, and lane 1 takes bit 15 of 0x40000002, a 0. Data is then 1, and
      // the lines go 0x01, 0xAB, 0x01. Lanes beyond the list keep their data low but are clocked
      // all the same.
      u32 data = 0;
      u32 lane = 0;
      for (const u32 state : states)
        data |= (clock > 0 ? kMessages[state] >> (8 * byte + clock - 1) & 1 : 0) << 2 * lane++;
      lines.insert(lines.end(), {data, data | kAllClocks, data});
    }
  }
  // The stop is the mirror image of the start: the clocks rise while the data is low, then the
  // data rises. With 3 steps before, 4 bytes of 9 clocks of 3 steps, and these 4, a transfer has
  // 115 steps, or 345 writes.
  lines.insert(lines.end(), {0, 0, kAllClocks, 0xFF});
  tWrites writes;
  for (const u32 each : lines) writes.insert(writes.end(), {{51, each}, kStrobe, {48, 156}});
  return writes;
}

struct LarxDefaults : LarAHelper, testing::WithParamInterface<nSim::tModel> {
  // GetParam is static, so it may be read before the base classes are built.
  LarxDefaults() : LarAHelper(GetParam()) {}
};

// The test calls nothing on the helper. What it compares is the traffic caused by building the
// fixture, so a change in the order of the default writes shows up here even if the final register
// values are the same.
TEST_P(LarxDefaults, TheBoardGetsThemInOrder) {
  const u32 inputs = GetParam().inputCount;
  tWrites expected;
  const auto then = [&](const tWrites& writes) { expected.insert(expected.end(), writes.begin(), writes.end()); };
  // Both ends are included, hence the "- 1" where a count of inputs is given.
  const auto thenEach = [&](u32 first, u32 last, u32 value) {
    for (u32 index = first; index <= last; ++index) expected.push_back({index, value});
  };
  then({{57, 0}, {57, 1}, {22, 6}, {23, 6}});
  then({{0, 0}, {1, 0}, {2, 0x431BDE82}, {3, 0}, {4, 0x19}, {5, 0x30003}, {6, 0xFFFFFF}, {7, 0}});
  // The inputs that the model lacks are written too, without relay commands.
  for (u32 input = 0; input < 4; ++input) expected.push_back({8 + input, input < inputs ? 0x2550u : 0u});
  thenEach(16, 19, 0);
  then({{21, 0x703}, {22, 6}, {23, 6}});
  thenEach(29, 32, 0x800000);
  thenEach(34, 41, 0);
  then({{43, 8}});
  thenEach(44, 51, 0);
  thenEach(52, 53, 0x800000);
  thenEach(54, 56, 0);
  then({{57, 1}, {59, 0}, {60, 1}, {61, 0x20}, kStrobe, kHandshake});
  // Releases the relay commands: the inputs present go from 0x2550 back to 0, followed by a second
  // strobe and handshake.
  thenEach(8, 8 + inputs - 1, 0);
  then({kStrobe, kHandshake});
  // Four pulses, each dropping one bit and raising it again: bit 0 of register 21, bit 1 of
  // register 5, bit 1 of register 21, and bit 0 of register 21 once more.
  then({{21, 0x702}, {21, 0x703}, {5, 0x30001}, {5, 0x30003}, {21, 0x701}, {21, 0x703}, {21, 0x702}, {21, 0x703}});
  // The forced settling sends every input's first state, 2, over the lanes of a LarA; the direct fields of a LarB
  // cannot say it, so there the board is only asked whether it is ready.
  const bool hasLanes = GetParam().productID == nSim::kPXILarA.productID;
  then(hasLanes ? laneTransfer({2, 2}) : tWrites{kStrobe});
  then({{36, 0xFF}, {37, 0xFF}, {38, 0x30}, {39, 4}, {40, 3}});
  EXPECT_TRUE(isClean(status));
  EXPECT_EQ(takeWrites(), expected);
}

INSTANTIATE_TEST_SUITE_P(Both, LarxDefaults, testing::ValuesIn(nSim::kLarxModels));

TEST_F(LarAHelper, ASetterWritesItsFieldOnlyWhenItChanges) {
  // The expected words accumulate over the list, so the order of the steps matters. Dividers are
  // stored as exponents: 128 puts 7 into register 4 from bit 4 up (0x79), and 32 puts 5 from bit 7
  // up (0x289). Register 56 holds the exponent less one, so 256 gives 7 and 2 gives 0. A ratio of
  // 256 is what register 5 starts with, so 64 has to come first for 256 to cause a write. Output
  // field A is inverted: 3 clears both bits, 1 leaves the value 2.
  const tStep steps[] = {
      {[&] { helper.writeDDSWord(0x89ABCDEF, status); }, {{2, 0x89ABCDEF}}},
      {[&] { helper.setAIDivider(128, status); }, {{4, 0x79}}},
      {[&] { helper.setAIDivider(1, status); }, {{4, 0x09}}},
      {[&] { helper.setAODivider(32, status); }, {{4, 0x289}}},
      {[&] { helper.setOversamplingRatio(64, status); }, {{5, 0x30023}}},
      {[&] { helper.setOversamplingRatio(256, status); }, {{5, 0x30003}}},
      {[&] { helper.setTriggerCondition(5, status); }, {{5, 0x31403}}},
      {[&] { helper.setTriggerSource(1, status); }, {{5, 0x33403}}},
      {[&] { helper.setTriggerEnable(1, status); }, {{5, 0x3B403}}},
      {[&] { helper.setTriggerLevelA(0x123456, status); }, {{6, 0x123456}}},
      {[&] { helper.setTriggerLevelB(0xFEDCBA, status); }, {{7, 0xFEDCBA}}},
      {[&] { helper.setRegister21Bit2Checked(1, status); }, {{21, 0x707}}},
      {[&] { helper.setRegister21Bits3To5Checked(128, status); }, {{21, 0x73F}}},
      {[&] { helper.setDACOversamplingRatio(512, status); }, {{21, 0x63F}}},
      {[&] { helper.setDACOversamplingRatio(256, status); }, {{21, 0x6BF}}},
      {[&] { helper.setOutputConfigFieldA(3, 1, status); }, {{23, 0}}},
      {[&] { helper.setOutputConfigFieldA(1, 0, status); }, {{22, 4}}},
      {[&] { helper.writeRegister40AndWait(7, status); }, {{40, 7}}},
      {[&] { helper.setSerialSelect(status); }, {{43, 9}}},
      {[&] { helper.clearSerialSelect(status); }, {{43, 8}}},
      {[&] { helper.setRegister56Checked(256, status); }, {{56, 7}}},
      {[&] { helper.setRegister56Checked(2, status); }, {{56, 0}}},
      {[&] { helper.setDecimationField(63, status); }, {{60, 63}}},
      {[&] { helper.setRegister61Field(5, status); }, {{61, 5}}},
      {[&] { helper.setAIOffset(1, 0xFFFFFF01, status); }, {{17, 0xFFFFFF01}}},
      {[&] { helper.setAIGain(1, 2, status); }, {{30, 2}}},
      {[&] { helper.setAOOffset(1, 3, status); }, {{55, 3}}},
      {[&] { helper.setAOGain(1, 4, status); }, {{53, 4}}},
  };
  // Runs each action twice. The second time the field already holds the value, and no write may
  // follow.
  for (const tStep& step : steps) expectSteps({step, {step.action, {}}});
  // Channel 1 is used so that a lost channel index would show: the registers are 16, 29, 54 and 52
  // plus the channel.
  EXPECT_EQ(helper.getAIOffset(1, status), 0xFFFFFF01);
  EXPECT_EQ(helper.getAIGain(1, status), 2u);
  EXPECT_EQ(helper.getAOOffset(1, status), 3u);
  EXPECT_EQ(helper.getAOGain(1, status), 4u);
}

TEST_F(LarAHelper, PulsesLinesAndCountdownsAreWrittenEveryTime) {
  // Register 3 fills up from step to step: 3 from bit 1 gives 0x6, 9 from bit 3 adds 0x48, and bit
  // 15 adds 0x8000. The pulses end where they began, high-low on register 3 and low-high on
  // register 5. The last three calls multiply their argument by 33, so 300000 becomes 9900000.
  const tStep steps[] = {
      {[&] { helper.pulseRegister3Bit0(status); }, {{3, 1}, {3, 0}}},
      {[&] { helper.setRegister3Bits1To2Checked(3, status); }, {{3, 0x6}}},
      {[&] { helper.setRegister3Bits3To6Checked(9, status); }, {{3, 0x4E}}},
      {[&] { helper.setRegister3Bits15To16Checked(1, status); }, {{3, 0x804E}}},
      {[&] { helper.pulseRegister5Bit0(status); }, {{5, 0x30002}, {5, 0x30003}}},
      {[&] { helper.setSerialDataOut(1, status); }, {{41, 1}}},
      {[&] { helper.setSerialClock(1, status); }, {{41, 3}}},
      {[&] { helper.writeRegister45(1, status); }, {{45, 33}}},
      {[&] { helper.writeRegister46(300'000, status); }, {{46, 9'900'000}}},
      {[&] { helper.writeRegister47(10, status); }, {{47, 330}}},
  };
  // Unlike the setters above, the repeated action has to cause the same writes again.
  for (const tStep& step : steps) expectSteps({step, step});
  // This bit starts out low.
  const auto clearOverload = [&] { helper.clearOverload(status); };
  // Lowering bit 8 is written only if the bit was high, raising it every time. So the first call
  // gives one write and the second gives two.
  expectSteps({{clearOverload, {{5, 0x30103}}}, {clearOverload, {{5, 0x30003}, {5, 0x30103}}}});
}

TEST_F(LarAHelper, ReadersTakeTheirOwnBitsAndGiveTheirIdleValueAfterAnError) {
  board.raiseOverload(1, 1);
  // Register 33 holds two ten-bit readings. The lower one is signed: 0x378 is 888, and 888 - 1024
  // is the -136 expected below. The upper one, 0x123, reads as 291.
  for (const nSim::tStuckBits& bits : {tLarxBoard::kDACBusy,
                                       {33, ~0u, 0x123 << 10 | 0x378},
                                       {42, ~0u, 0x10},
                                       {45, ~0u, 5},
                                       {46, ~0u, 6},
                                       {47, ~0u, 7}}) {
    board.stick(bits);
  }
  const auto readAll = [&](tStatus2& own) {
    // A signed 64-bit element holds both the negative reading and the unsigned words unchanged.
    return std::vector<i64>{helper.readChannelStatusBit0(1, own),
                            helper.readChannelStatusBit1(1, own),
                            helper.readRegister25Bit6(own),
                            helper.readRegister33Bits0To9(own),
                            helper.readRegister33Bits10To19(own),
                            helper.readSerialDataIn(own),
                            helper.readRegister42Bit4(own),
                            helper.readRegister45(own),
                            helper.readRegister46(own),
                            helper.readRegister47(own),
                            helper.getAIGain(0, own)};
  };
  EXPECT_EQ(readAll(status), (std::vector<i64>{0, 1, 1, -136, 291, 0, 1, 5, 6, 7, 0x800000}));
  tStatus2 failed(-1);
  // With an error already in the status, the serial data line and bit 4 of register 42 read as 1,
  // and the rest as 0.
  EXPECT_EQ(readAll(failed), (std::vector<i64>{0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0}));
}

TEST_F(LarAHelper, ARefusedArgumentHasItsOwnLineAndTouchesNothing) {
  // Where both arguments are bad, the line tells which is looked at first.
  const std::multimap<i32, tAction> refusals{
      {696, [&] { helper.setRegister3Bits1To2Checked(4, status); }},
      {780, [&] { helper.setRegister3Bits3To6Checked(10, status); }},
      {861, [&] { helper.setRegister3Bits15To16Checked(2, status); }},
      {1099, [&] { helper.setAIDivider(3, status); }},
      {1250, [&] { helper.setAODivider(256, status); }},
      {2108, [&] { helper.setOversamplingRatio(512, status); }},
      {2159, [&] { helper.setRegister5Bits6To7And18To19Checked(4, status); }},
      {2393, [&] { helper.setTriggerCondition(6, status); }},
      {2473, [&] { helper.setTriggerSource(2, status); }},
      {2556, [&] { helper.setTriggerEnable(2, status); }},
      {2864, [&] { helper.setChannelConfigFieldA(2, 2, status); }},
      {2873, [&] { helper.setChannelConfigFieldA(1, 2, status); }},
      {2999, [&] { helper.setChannelConfigFieldB(6, 2, status); }},
      {3008, [&] { helper.setChannelConfigFieldB(5, 2, status); }},
      {3156, [&] { helper.setChannelConfigFieldC(0, 2, status); }},
      {3165, [&] { helper.setChannelConfigFieldC(1, 2, status); }},
      {3303, [&] { helper.setChannelConfigFieldD(3, 2, status); }},
      {3312, [&] { helper.setChannelConfigFieldD(1, 2, status); }},
      {3437, [&] { helper.setChannelConfigFieldE(2, 2, status); }},
      {3446, [&] { helper.setChannelConfigFieldE(1, 2, status); }},
      {3795, [&] { helper.setChannelModeWithRegister59(2, 2, status); }},
      {3803, [&] { helper.setChannelModeWithRegister59(1, 2, status); }},
      {4306, [&] { helper.shiftOutSerialWord(1, 1024, status); }},
      {4306, [&] { helper.writeSerialWord(0x10400, status); }},
      {4322, [&] { helper.shiftOutSerialWord(1, 1023, status); }},
      {4442, [&] { helper.readChannelStatusBit1(2, status); }},
      {4488, [&] { helper.readChannelStatusBit0(2, status); }},
      {4591, [&] { helper.getAIOffset(2, status); }},
      {4615, [&] { helper.setAIOffset(2, 1, status); }},
      {4694, [&] { helper.getAOOffset(2, status); }},
      {4718, [&] { helper.setAOOffset(2, 1, status); }},
      {4925, [&] { helper.setRegister21Bit2Checked(2, status); }},
      {5013, [&] { helper.setRegister21Bits3To5Checked(0, status); }},
      {5211, [&] { helper.setDACOversamplingRatio(64, status); }},
      {5535, [&] { helper.setOutputConfigBit0(2, 2, status); }},
      {5544, [&] { helper.setOutputConfigBit0(1, 2, status); }},
      {5723, [&] { helper.setOutputConfigFieldA(4, 2, status); }},
      {5732, [&] { helper.setOutputConfigFieldA(3, 2, status); }},
      {5848, [&] { helper.setOutputConfigFieldB(2, 2, true, status); }},
      {5857, [&] { helper.setOutputConfigFieldB(1, 2, true, status); }},
      {5918, [&] { helper.setOutputConfigFieldC(2, 2, status); }},
      {5927, [&] { helper.setOutputConfigFieldC(1, 2, status); }},
      {6159, [&] { EXPECT_EQ(helper.getAIGain(2, status), 0u); }},
      {6183, [&] { helper.setAIGain(2, 1, status); }},
      {6262, [&] { helper.getAOGain(2, status); }},
      {6287, [&] { helper.setAOGain(2, 1, status); }},
      {6623, [&] { helper.setRegister56Checked(1, status); }},
      {7067, [&] { helper.setChannelMode(2, 6, 0, status); }},
      {7080, [&] { helper.setChannelMode(1, 6, 0, status); }},
      {7089, [&] { helper.setChannelMode(1, 8, 0, status); }},
      {7270, [&] { helper.clearChannelBits(2, status); }},
      {7379, [&] { helper.setChannelState(3, 2, status); }},
      {7385, [&] { helper.setChannelState(3, 1, status); }},
  };
  // Drops the writes made while the fixture was built, so that the silence checked below concerns
  // the refusals alone.
  board.takeTraffic();
  for (const auto& [line, action] : refusals) {
    action();
    EXPECT_TRUE(takeCode(status, -223002, kOrigin, line));
  }
  // The constructor has limits too: four inputs and two outputs are the most it takes.
  for (const auto& [channels, outputs] : {std::pair{5, 2}, {4, 3}}) {
    const tRegMapHelperLarx tooLarge(&map, channels, outputs, status);
    EXPECT_TRUE(takeCode(status, -223002));
  }
  EXPECT_TRUE(wasSilent());
  // A refused request must not stay pending either, so a commit afterwards has nothing to write.
  expectSteps({{commitWithSettling, {}}});
}

TEST_F(LarAHelper, ACommitThrowsTheRelaysWithOneHandshakeAndReleasesThemWithAnother) {
  // A relay request stays in the helper and is not known to the map, which is why flushAll writes
  // nothing. The commit sends the command bit 0x20 with a strobe and a handshake, then clears it
  // with a second pair. The release writes the registers of both inputs, though only input 0 had a
  // request. Asking again for the position already reached causes no traffic.
  expectSteps({
      {[&] { helper.setChannelConfigFieldC(1, 0, status); }, {}},
      {[&] { map.flushAll(&status, false); }, {}},
      {commit, {{8, 0x20}, kStrobe, kHandshake, {8, 0}, {9, 0}, kStrobe, kHandshake}},
      {[&] { helper.setChannelConfigFieldC(1, 0, status); }, {}},
      {commit, {}},
  });
  EXPECT_EQ(board.getRelay(0, 4), 1u);
  EXPECT_EQ(board.getRelay(1, 4), 2u);
}

TEST_F(LarAHelper, OnlySomeOfThePlainFieldsNeedTheHandshake) {
  const auto setPlainFields = [&] {
    helper.setOutputConfigBit0(1, 1, status);
    helper.setChannelConfigFieldA(1, 1, status);
    helper.setRegister5Bits6To7And18To19Checked(3, status);
    helper.setChannelConfigFieldE(0, 0, status);
    helper.setOutputConfigFieldC(0, 0, status);
  };
  // The first commit writes by register number, 5, 9, 23, not in the order of the requests, and
  // needs no handshake because fields E and C keep their value of 0. Value 3 in register 5 lands
  // in two places, 0xC0 and 0xC0000. Once E or C changes, the handshake comes in. Their bits,
  // 0x200 and 0x10, are not commands and stay set after the release.
  expectSteps({
      {setPlainFields, {}},
      {commit, {{5, 0xF00C3}, {9, 1}, {23, 7}}},
      {[&] { helper.setChannelConfigFieldE(1, 0, status); }, {}},
      {commit, {{8, 0x200}, kStrobe, kHandshake, {8, 0x200}, {9, 1}, kStrobe, kHandshake}},
      {[&] { helper.setOutputConfigFieldC(1, 0, status); }, {}},
      {commit, {{22, 0x16}, kStrobe, kHandshake, {8, 0x200}, {9, 1}, kStrobe, kHandshake}},
      {commit, {}},
  });
}

TEST_F(LarBHelper, ARangeIsAGainAndAPositionOfTheAttenuator) {
  const std::pair<u32, u32> expected[] = {{0, 1}, {1, 1}, {0, 2}, {1, 2}, {2, 2}, {3, 2}};
  for (u32 code = 0; code < std::size(expected); ++code) {
    helper.setChannelConfigFieldB(code, 3, status);
    commit();
    // The commit has released the relay commands, and the shift drops bit 0, which belongs to
    // field A, so what is left is the gain. Code 4, for example, leaves 4 in register 11, a gain
    // of 2, with the relay at position 2.
    EXPECT_EQ(std::pair(board.getRegister(11) >> 1, board.getRelay(3, 3)), expected[code]) << code;
  }
}

TEST_F(LarAHelper, ARequestThatIsTakenBackNeverMovesTheRelay) {
  // The relay already stands at 2, so the second request cancels the first. Field A gives the
  // commit something to write, which shows that it ran without a strobe or handshake.
  helper.setChannelConfigFieldD(1, 0, status);
  helper.setChannelConfigFieldD(2, 0, status);
  helper.setChannelConfigFieldA(1, 0, status);
  expectSteps({{commit, {{8, 1}}}});
  EXPECT_EQ(board.getRelay(0, 5), 2u);
}

TEST_F(LarBHelper, TheInputsSettleWhenTheFirstChannelAsksForRegister59) {
  const auto request = [&](u32 value, u32 channel) {
    // The arguments are captured by value, because the action runs after the call to request has
    // returned.
    return [=, this] {
      helper.setChannelModeWithRegister59(value, channel, status);
      commitWithSettling();
    };
  };
  // Bit 10 of register 59 is up while at least one channel asks for it. Channel 3 joining changes
  // nothing, and channel 0 leaving does not clear the bit, since channel 3 still needs it. The
  // countdown in register 49 is started when the bit rises, not when it falls.
  expectSteps({
      {request(1, 0), {{59, 0x400}, {49, 1'650'000}, kStrobe}},
      {request(1, 3), {kStrobe}},
      {request(0, 0), {kStrobe}},
  });
  // On this model commitWithSettling leaves the relays pending, so they need a plain commit to
  // move.
  commit();
  EXPECT_EQ(board.getRelay(0, 8), 2u);
  EXPECT_EQ(board.getRelay(3, 8), 1u);
  expectSteps({{request(0, 3), {{59, 0}, kStrobe}}, {request(1, 1), {{59, 0x400}, {49, 1'650'000}, kStrobe}}});
}

TEST_F(LarAHelper, TheOutputsSettleAfterBit3HasRisen) {
  const auto setBit3 = [&](u32 value, bool wait) {
    return [=, this] { helper.setOutputConfigFieldB(value, 1, wait, status); };
  };
  // Bit 3 is written at once, without a commit. With wait set, a rise also starts the countdown
  // straight away; without it, the countdown is put off until the next commit. A fall or an
  // unchanged bit needs none.
  expectSteps({
      {setBit3(1, true), {{23, 0xE}, {49, 495'000}}},
      {setBit3(1, true), {}},
      {setBit3(0, true), {{23, 0x6}}},
      {setBit3(1, false), {{23, 0xE}}},
      {commit, {{49, 495'000}}},
  });
  EXPECT_EQ(board.getRegister(49), 0u);
}

TEST_F(LarAHelper, ChannelStatesGoOverAllLanesAtOnceWhenOneChanges) {
  const tWrites transfer = laneTransfer({0, 1});
  helper.setChannelState(0, 0, status);
  helper.setChannelState(1, 1, status);
  // The states are sent when one has changed or when forced; a change of field A alone leads to a
  // normal commit without a transfer.
  expectSteps({
      {commitWithSettling, transfer},
      {[&] { helper.setChannelConfigFieldA(1, 0, status); }, {}},
      {commitWithSettling, {{8, 1}}},
      {[&] { helper.commitWithSettling(status, kForced); }, transfer},
  });
  helper.setChannelState(2, 0, status);
  commitWithSettling();
  EXPECT_EQ(board.getChannelState(0), 2u);
  // Channel 1 was sent again along with channel 0 and keeps its state of 1.
  EXPECT_EQ(board.getChannelState(1), 1u);
}

TEST_F(LarBHelper, ChannelStatesAreWrittenDirectlyEveryTimeAndNothingIsCommitted) {
  helper.setChannelState(0, 0, status);
  helper.setChannelState(1, 3, status);
  helper.setChannelConfigFieldA(1, 0, status);
  // Two channels were given a state, so two writes to register 51 follow. In the first round the
  // word grows from 0 to 0x800, in the second it already holds 0x800. Register 8 is missing from
  // both, as the request for field A stays pending.
  expectSteps({
      {commitWithSettling, {{51, 0}, {51, 0x800}, kStrobe}},
      {commitWithSettling, {{51, 0x800}, {51, 0x800}, kStrobe}},
  });
}

TEST_F(LarAHelper, TheTrimGoesOutAsOneFramedWord) {
  // Bit 2 of register 43 frames the word: 0xC before the first bit, 0x8 after the last.
  tWrites expected{{41, 0}, {43, 0xC}};
  // Sixteen bits, highest first: the lead 1001, the ten bits 0101010101 of 0x155, and two zeros.
  // Each bit is put on the data line with the clock, bit 1, low, then high, then low again.
  for (const char digit : std::string_view("1001010101010100")) {
    const u32 data = digit - '0';
    expected.insert(expected.end(), {{41, data}, {41, data | 2}, {41, data}});
  }
  expected.push_back({43, 0x8});
  expectSteps({{[&] { helper.writeSerialWord(0x155, status); }, expected}});
  EXPECT_EQ(board.getTrim(), 0x155u);
  helper.writeSerialWord(0x103FF, status);
  EXPECT_EQ(board.getTrim(), 0x3FFu) << "only the low half of the value counts";
}

TEST_F(LarAHelper, EachStuckFlagOrCountdownHasItsOwnCodeLineAndLimit) {
  const auto waitForBoard = [&] { helper.waitForBoardReady(status); };
  const auto commitAll = [&] { helper.commit(status, kForced); };
  const auto settleInputs = [&] {
    helper.setChannelModeWithRegister59(1, 0, status);
    commitWithSettling();
  };
  const auto settleOutputs = [&] { helper.setOutputConfigFieldB(1, 0, true, status); };
  // The board sticks from the start if afterStrobes is 0, otherwise from that strobe on, which
  // lets an earlier wait in the same call succeed. That is the "1 +" in the reads: one poll for
  // the wait that passes, then six for the one that gives up. Six reads have five pauses between
  // them, whereas the wait on kDACBusy also pauses after its last read, giving ten for ten.
  const struct {
    tAction action;
    nSim::tStuckBits stuck;
    u32 afterStrobes;
    i32 code, line;
    u32 reads;
    f64 microseconds;
  } cases[] = {
      {waitForBoard, tLarxBoard::kStrobeBusy, 0, -233001, 7328, 6, 5 * 6.7},
      {waitForBoard, tLarxBoard::kStrobeBusy, 1, -233001, 7349, 1 + 6, 5 * 6.7},
      {waitForBoard, tLarxBoard::kNeverReady, 0, -233000, 7364, 2 * 10, 0},
      {[&] { helper.programRegisters36To40(status); }, tLarxBoard::kDACBusy, 0, -223033, 4059, 10, 10 * 3},
      {commitAll, tLarxBoard::stuckCountdown(44), 0, -223034, 6989, 6, 15'000},
      {commitAll, tLarxBoard::stuckCountdown(44), 2, -223034, 7042, 1 + 6, 25'000},
      {[&] { helper.commitWithSettling(status, kForced); }, tLarxBoard::stuckCountdown(48), 0, -50152, 898, 6, 5 * 2},
      {settleInputs, tLarxBoard::stuckCountdown(49), 0, -233002, 7466, 41, 40 * 5000},
      {settleOutputs, tLarxBoard::stuckCountdown(49), 0, -223049, 709, 11, 10 * 15'000},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.line);
    u32 strobes = 0;
    u32 reads = 0;
    if (each.afterStrobes == 0) board.stick(each.stuck);
    board.watchBus([&](const nSim::tAccess& access) {
      // The count goes up on register 28 alone. With afterStrobes at 0 the comparison cannot
      // match, since strobes is at least 1 by then.
      if (access.index == kStrobe.first && ++strobes == each.afterStrobes) board.stick(each.stuck);
      if (access.index == each.stuck.index && !access.isWrite) ++reads;
    });
    const u64 start = tClock::now();
    each.action();
    EXPECT_TRUE(takeCode(status, each.code, kOrigin, each.line));
    EXPECT_EQ(reads, each.reads);
    // Each pause may last up to a microsecond longer than asked.
    const f64 microseconds = static_cast<f64>(tClock::now() - start) / 1000;
    EXPECT_GE(microseconds, each.microseconds);
    EXPECT_LE(microseconds, each.microseconds + each.reads);
    // The watcher refers to counters that end with this pass of the loop, so it has to be removed
    // before they go.
    board.watchBus(nullptr);
    board.repair();
  }
}

TEST_F(LarAHelper, ABoardThatIsNotReadyIsRestartedAndHasNineRoundsToComeUp) {
  // The board recovers at the strobe of the given round. Recovery at the first or ninth is
  // noticed, but at the tenth it comes too late: all ten rounds are written and the call still
  // fails.
  for (const u32 rounds : {1, 9, 10}) {
    u32 strobes = 0;
    board.stick(tLarxBoard::kNeverReady);
    board.watchBus([&](const nSim::tAccess& access) {
      if (access.index == kStrobe.first && ++strobes == rounds) board.repair();
    });
    // Clears earlier traffic, so that the comparison below sees the rounds of this call alone.
    board.takeTraffic();
    helper.waitForBoardReady(status);
    board.watchBus(nullptr);

    EXPECT_TRUE(rounds < 10 ? isClean(status) : takeCode(status, -233000, kOrigin, 7364));
    tWrites expected;
    for (u32 round = 0; round < rounds; ++round) expected.insert(expected.end(), {{57, 0}, {57, 1}, kStrobe});
    EXPECT_EQ(takeWrites(), expected);
  }
}

}  // namespace
}  // namespace nKTVIBR100
