/*
 * Sends numbered commands to the calibration primitives of two board families and compares the
 * simulated board's registers, trim and status code with the expected result. A fixture builds the
 * primitive on its bench's helper, EEPROM and status, then a command wrapper around it. Tests that
 * expect an exact list of writes record first, so a stray write fails them too.
 */
#include "platform/os/tClock.h"
#include "settings/tFPGAUpdatorLarxPrimitiveSettings.h"
#include "settings/tFPGAUpdatorQenxPrimitiveSettings.h"
#include "tests/primitives/tEEPROMBench.h"

namespace nKTVIBR100 {
namespace {

using nSim::tWrites;

struct QenBUpdator : tQenxBench {
  QenBUpdator() : tQenxBench(nSim::kPCIQenB) {}

  // For channel 3, registers 32 and 24 give 0x81 << 16 | 0x2345. The mask drops the top byte 0xAB,
  // which command 258 still returns.
  u32 gainOf(u32 channel) { return (board.getRegister(29 + channel) & 0xFF) << 16 | board.getRegister(21 + channel); }
  u32 offsetOf(u32 channel) { return board.getRegister(45 + channel) << 16 | board.getRegister(37 + channel); }

  tFPGAUpdatorQenx updator{&helper, &eeprom, 4, status};
  tCommanded<tFPGAUpdatorQenxPrimitiveSettings, tFPGAUpdatorQenx> command{updator, status};
};

struct LarAUpdator : tLarxBench {
  explicit LarAUpdator(const nSim::tModel& model = nSim::kPXILarA) : tLarxBench(model) {}

  tWrites takeWrites() { return nSim::registerWrites(board.takeTraffic()); }

  tFPGAUpdatorLarx updator{&helper, &eeprom, status};
  tCommanded<tFPGAUpdatorLarxPrimitiveSettings, tFPGAUpdatorLarx> command{updator, status};
};

struct LarBUpdator : LarAUpdator {
  LarBUpdator() : LarAUpdator(nSim::kPXILarB) {}
};

TEST_F(QenBUpdator, WritesAndReadsSingleWords) {
  command(256, words({3, 0xAB812345}));
  command(257, words({2, 0xFFFE1234}));
  EXPECT_EQ(gainOf(3), 0x812345);
  EXPECT_EQ(offsetOf(2), 0xFFFE1234);
  EXPECT_EQ(command(258, words({3}), 4), words({0xAB812345}));
  EXPECT_EQ(command(259, words({2}), 4), words({0xFFFE1234}));
  EXPECT_TRUE(isClean(status));

  board.recordTraffic();
  for (const tBytes& input : {words({8, 1}), words({0})}) {
    command(256, input);
    EXPECT_TRUE(takeCode(status, -223002));
  }
  command(262);
  // The list also covers the two refused inputs above, channel 8 and a channel without its value,
  // so neither reached a register.
  EXPECT_EQ(nSim::registerWrites(board.takeTraffic()), (tWrites{{16, 0}, {16, 1}}));
}

TEST_F(QenBUpdator, LoadsTheWorkingAreaOrTheNeutralPairIntoItsOwnChannels) {
  for (u32 channel = 0; channel < 8; ++channel) {
    // All eight channels get stored words, but the updator was built for 4, so channels 4 to 7
    // must stay 0.
    store(54 + 4 * channel, 0x7F0000 + channel);
    store(86 + 4 * channel, 0x10100 + channel);
  }
  command(261);
  for (u32 channel = 0; channel < 8; ++channel) {
    EXPECT_EQ(gainOf(channel), channel < 4 ? 0x7F0000 + channel : 0);
    EXPECT_EQ(offsetOf(channel), channel < 4 ? 0x10100 + channel : 0);
  }
  command(260);
  for (u32 channel = 0; channel < 8; ++channel) {
    EXPECT_EQ(gainOf(channel), channel < 4 ? 0x800000 : 0);
    EXPECT_EQ(offsetOf(channel), 0);
  }
  EXPECT_TRUE(isClean(status));
}

TEST_F(LarAUpdator, EachWordHasItsCommandsAndItsRegister) {
  for (const auto& [write, index] : {std::pair{256U, 30U}, {257, 17}, {260, 53}, {261, 55}}) {
    // The value differs per command, 1256 for 256 and 1257 for 257, so a mixed-up register would
    // show. The matching read is two codes higher.
    command(write, words({1, 1000 + write}));
    EXPECT_EQ(board.getRegister(index), 1000 + write);
    EXPECT_EQ(command(write + 2, words({1}), 4), words({1000 + write}));
    command(write, words({2, 0}));
    EXPECT_TRUE(takeCode(status, -223002));
  }
  board.recordTraffic();
  command(265);
  EXPECT_EQ(takeWrites(), (tWrites{{30, 0x800000}, {17, 0}, {53, 0x800000}, {55, 0}}));
  command(267);
  EXPECT_EQ(takeWrites(), (tWrites{{5, 0x30001}, {5, 0x30003}}));
  EXPECT_TRUE(isClean(status));
}

TEST_F(LarBUpdator, TheNeutralPairReachesAllFourInputsAndNoOutput) {
  for (u32 channel = 0; channel < 4; ++channel) {
    command(256, words({channel, 1}));
    command(257, words({channel, 1}));
  }
  command(265);
  for (u32 channel = 0; channel < 4; ++channel) {
    EXPECT_EQ(board.getRegister(29 + channel), 0x800000);
    EXPECT_EQ(board.getRegister(16 + channel), 0);
  }
  EXPECT_TRUE(isClean(status));
}

TEST_F(LarAUpdator, AChannelTakesTheConstantsOfItsRangeFromTheShadow) {
  for (const u32 address : {116, 140, 192, 204}) eeprom.writeU32(address, 1000 + address, kNotForced, status);
  board.recordTraffic();
  updator.loadAIChannelCalibration(1, 4, status);
  updator.loadAOChannelCalibration(1, 5, status);
  // Each value is 1000 plus its EEPROM address, so the list shows each register's source: input
  // range 4 reads 116 and 140, output range 5 reads 192 and 204.
  EXPECT_EQ(takeWrites(), (tWrites{{30, 1116}, {17, 1140}, {53, 1192}, {55, 1204}}));

  updator.loadAOChannelCalibration(1, 0, status);
  EXPECT_TRUE(takeCode(status, -223000));
  EXPECT_EQ(takeWrites(), tWrites());
}

TEST_F(LarAUpdator, TheStoredTrimIsLimitedToTenBits) {
  // 0x10001 tells a limit from a mask: its low ten bits alone would give 1, not 1023. The last
  // word is taken as unsigned, since -1 would be limited to 0.
  for (const auto& [word, trim] : {std::pair{700U, 700U}, {0x10001, 1023}, {0, 0}, {0xFFFFFFFF, 1023}}) {
    eeprom.writeU32(56, word, kNotForced, status);
    command(266);
    EXPECT_EQ(board.getTrim(), trim);
  }
  EXPECT_TRUE(isClean(status));
}

TEST_F(LarAUpdator, ANewTrimWaitsForTheBoard) {
  const auto millisecondsOf = [&](u32 trim) {
    const u64 start = tClock::now();
    command(264, words({trim}));
    return static_cast<f64>(tClock::now() - start) / 1e6;
  };
  EXPECT_NEAR(millisecondsOf(321), 301, 1.1);
  EXPECT_EQ(board.getTrim(), 321);
  EXPECT_TRUE(isClean(status));

  // A commanded trim above 1023 is refused, not limited like a stored one, and before any wait:
  // exactly 0 ms passes.
  EXPECT_EQ(millisecondsOf(1024), 0);
  EXPECT_TRUE(takeCode(status, -223002));

  board.stick(nSim::tLarxBoard::stuckCountdown(46));
  EXPECT_NEAR(millisecondsOf(5), 631, 1.5);
  EXPECT_TRUE(takeCode(status, -223030));
}

TEST_F(LarAUpdator, TheTemperatureFieldsAreSigned) {
  // Both fields of register 33 are ten bits wide. The upper, 0x3FC, is -4 and widens to 0xFFFC,
  // low byte first; the lower, 104, has its sign bit clear.
  board.stick({33, 0xFFFFF, 0x3FC << 10 | 104});
  EXPECT_EQ(command(268, {}, 2), (tBytes{0xFC, 0xFF}));
  EXPECT_EQ(command(269, {}, 2), (tBytes{104, 0}));
  EXPECT_TRUE(isClean(status));
}

}  // namespace

}  // namespace nKTVIBR100
