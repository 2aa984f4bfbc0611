/*
 * Checks the analog side of the simulated boards by running them. A test plugs in a board, sets
 * its errors, voltages and registers, and lets acquire() or startGeneration() move samples between
 * the board and a tMemory. The samples are then compared with values worked out from the same
 * errors, gains and offsets. A tMemory has to be connected while the board uses it and
 * disconnected before it goes out of scope.
 */
#include <cmath>
#include <numbers>
#include <numeric>

#include "platform/os/tClock.h"
#include "tests/support/tBoardTest.h"

namespace nSim {
namespace {

using tSamples = std::vector<i32>;

constexpr u64 kSecond = 1'000'000'000;
// A gain of one in the gain registers of the Larx boards; half of it halves the result.
constexpr u32 kUnity = 0x800000;

struct tMemory final : iSampleSink, iSampleSource {
  std::size_t accept(std::span<const i32> offered) override {
    samples.insert(samples.end(), offered.begin(), offered.end());
    return offered.size();
  }
  std::size_t supply(std::span<i32> room) override {
    // Gives 0 once everything has been supplied, which is how a test lets an output run out of
    // data.
    const std::size_t count = std::min(room.size(), samples.size() - supplied);
    std::copy_n(samples.data() + supplied, count, room.data());
    supplied += count;
    return count;
  }

  tSamples samples;
  std::size_t supplied = 0;
};

// The window number goes to offset 0 first, since it chooses where the value written to offset 2
// lands.
void writeTiming(tBoard& board, const tWrites& writes) {
  for (const auto& [window, value] : writes) {
    board.write(0, 0, 16, window);
    board.write(0, 2, 16, value);
  }
}

void setRegisters(tBoard& board, const tWrites& writes) {
  for (const auto& [index, value] : writes) board.setRegister(index, value);
}

void startAcquisition(tBoard& board, u32 scans) {
  // The count is sent less one, its upper half to window 18. For 100,000 scans that is 99,999 or
  // 0x1869F: 1 there and 0x869F in window 19, as a 16-bit write carries only the low half.
  writeTiming(board, {{18, (scans - 1) >> 16}, {19, scans - 1}, {8, 0x40}});
  board.write(0, 8, 16, 1);
}

void startGeneration(tBoard& board, u32 updates) {
  // Unlike the scans, the updates are not sent less one, and they have a single 16-bit window, so
  // the count must stay below 65,536.
  writeTiming(board, {{49, updates}, {9, 0x80}, {9, 0x140}});
  board.write(0, 10, 16, 1);
}

tSamples acquire(tBoard& board, u32 scans) {
  tMemory memory;
  board.connectInputDMA(&memory);
  startAcquisition(board, scans);
  while (board.isAcquiring()) tClock::sleep(kSecond);
  // `memory` ends with this call, so the board must not keep the pointer.
  board.connectInputDMA(nullptr);
  return memory.samples;
}

// Starting from 0.0 makes the sum an f64, where an i32 could overflow.
f64 meanOf(const tSamples& samples) { return std::accumulate(samples.begin(), samples.end(), 0.0) / samples.size(); }

// Twenty counts of noise leave a sixth of a count in this mean.
f64 measure(tBoard& board) { return meanOf(acquire(board, 16384)); }

using tSimulatedAnalogTest = nKTVIBR100::tBoardTest;

TEST_F(tSimulatedAnalogTest, AQenxSampleIsItsSourceCorrectedByTheChannelsWords) {
  tBoard& board = plugIn(kPCIQenB);
  board.setInputError(2, {1.02, 0.003});
  board.setReferenceVolts(2, 4.97);
  board.connectVoltage(2, -7);
  // A gain of 0.75 and an offset of -65536.
  setRegisters(board, {{11, 0x04}, {31, 0x60}, {47, 0xFFFF}});
  for (const auto& [switches, volts] : {std::pair{0x100, -7.0}, {0x004, 0.0}, {0x104, 4.97}}) {
    board.setRegister(1, switches);
    // For 0 V the input error of 0.003 V makes 322,123; the negative offset is subtracted, which
    // adds 65,536, and 0.75 of that is about 290,744.
    EXPECT_NEAR(measure(board), ((volts * 1.02 + 0.003) * 0x1p30 / 10 + 65536) * 0.75, 128) << switches;
  }
}

TEST_F(tSimulatedAnalogTest, ALarxSampleFollowsTheRangeAndTheLatchedRelays) {
  tBoard& board = plugIn(kPXILarB);
  board.setInputError(3, {0.98, -0.001});
  board.setReferenceVolts(0, 5.02);
  board.setReferenceVolts(3, 4.98);
  board.connectVoltage(3, 0.25);
  setRegisters(board, {{5, 0x40}, {32, kUnity / 2}, {19, static_cast<u32>(-4000)}});
  // The order of the rows matters: 0x001 gives 0.25 V at first but a tenth of it after 0x00D,
  // whose relay setting it leaves alone, until 0x101 switches back.
  const std::pair<u32, f64> converterVolts[] = {
      {0x001, 0.25}, {0x007, 0.25 * std::pow(10, 1.5)}, {0x00D, 0.25}, {0x001, 0.025}, {0x091, 4.98}, {0x101, 0.25}};
  for (const auto& [configuration, volts] : converterVolts) {
    board.setRegister(11, configuration);
    // The offset word of -4000 is worth -1000 counts, and 2^24 counts span 40 V. The first row
    // comes to about 50,670.
    EXPECT_NEAR(measure(board) / 256, ((volts * 0.98 - 0.001) * 0x1p24 / 40 - 1000) / 2, 0.4) << configuration;
  }
}

TEST_F(tSimulatedAnalogTest, ChannelsInterleaveInOrderSaturateAndFlagTheirOverload) {
  tBoard& board = plugIn(kPXIQenA);
  // 0x85 enables channels 0, 2 and 7, and the gain of each is in register 29 plus its number.
  setRegisters(board, {{11, 0x85}, {29, 0x80}, {31, 0x80}, {36, 0x80}});
  board.connectVoltage(0, 100);
  board.connectVoltage(7, -100);
  const tSamples samples = acquire(board, 3000);
  ASSERT_EQ(samples.size(), 9000U);
  EXPECT_EQ(samples[8997], std::numeric_limits<i32>::max());
  EXPECT_NEAR(board.toVolts(2, samples[8998]), 0, 0.0051);
  EXPECT_EQ(samples[8999], std::numeric_limits<i32>::min());
  EXPECT_EQ(board.getRegister(20), 0x81U);
}

TEST_F(tSimulatedAnalogTest, TheSeedAloneDecidesImperfectionsAndNoise) {
  const auto samplesOf = [&](u64 seed) {
    tBoard& board = plugIn(kPXILarA, seed);
    setRegisters(board, {{8, 1}, {29, kUnity}});
    board.connectTone(0, 1, 997);
    return acquire(board, 100);
  };
  EXPECT_EQ(samplesOf(5), samplesOf(5));
  EXPECT_NE(samplesOf(5), samplesOf(6));
}

TEST_F(tSimulatedAnalogTest, AToneIsSampledWithoutSeamsByTheTrimmedClock) {
  tLarxBoard& board = plugInLarx();
  board.removeImperfections();
  board.setCrystalErrorPPM(-50);
  board.write(0, 0x230, 32, 4);
  // Shifts out 0x9000 + 4 * 612 = 0x9990, highest bit first. Bit 0 is the data and bit 1 the
  // clock, so each data bit is written with the clock low and then high.
  for (int position = 15; position >= 0; --position) {
    for (const u32 clock : {0, 2}) board.write(0, 0x178, 32, clock | ((0x9000 + 4 * 612) >> position & 1));
  }
  board.write(0, 0x230, 32, 0);
  setRegisters(board, {{2, 1U << 30}, {4, 0x10}, {5, 0x20}, {8, 1}, {29, kUnity}});
  board.connectTone(0, 9, 1000);

  // The trim makes up 30 of the 50 ppm, which leaves 195,308.6 samples a second. Without it the
  // tone would be about 0.1 rad off after its 512 periods, some 360,000 counts.
  const f64 rate = 25e6 * (1 - 20e-6) / 2 / 64;
  const tSamples samples = acquire(board, 100'000);
  ASSERT_EQ(samples.size(), 100'000U);
  f64 worst = 0;
  for (u32 i = 0; i < samples.size(); ++i) {
    const f64 volts = 9 * std::sin(2 * std::numbers::pi * 1000 * (i + 1) / rate);
    worst = std::max(worst, std::abs(samples[i] / 256 - volts * 0x1p24 / 40));
  }
  EXPECT_GT(worst, 10) << "there is noise";
  EXPECT_LT(worst, 51);
}

TEST_F(tSimulatedAnalogTest, AnAcquisitionThatNobodyDrainsOverrunsAtTheAnnouncedTime) {
  tBoard& board = plugIn(kPXIQenA);
  board.setRegister(11, 0x03);
  writeTiming(board, {{73, 0x20}});
  startAcquisition(board, 1'000'000);
  const u64 wait = board.advance() - tClock::now();
  // Two channels make 4096 samples in 2048 scans, and the next scan is the first without room.
  EXPECT_NEAR(wait, 2049 * 1e9 / 51200, 1);
  tClock::sleep(wait - 2);
  EXPECT_FALSE(board.isInterrupting());
  tClock::sleep(3);
  EXPECT_TRUE(board.isInterrupting());
  EXPECT_EQ(board.read(0, 4, 16), 0x0400U);
}

TEST_F(tSimulatedAnalogTest, AnOutputHoldsItsLastCodeOnEachRangeAndLoopsBack) {
  tLarxBoard& board = plugInLarx();
  board.removeImperfections();
  board.setOutputError(1, {1.01, 0.015});
  setRegisters(board,
               {{23, 1}, {53, kUnity / 2}, {55, static_cast<u32>(-0x10000)}, {5, 0xC0}, {8, 0x81}, {29, kUnity}});
  tMemory memory;
  // The codes sit in the upper 24 bits. Only three updates run, so the third code is held and the
  // fourth must never show.
  memory.samples = {1 << 8, 2 << 8, -0x400000 * 256, 3 << 8};
  board.connectOutputDMA(&memory);
  EXPECT_EQ(board.read(0, 6, 16), 0U) << "the FIFO has filled";
  startGeneration(board, 3);
  tClock::sleep(kSecond);
  board.connectOutputDMA(nullptr);
  EXPECT_EQ(board.read(0, 6, 16), 0x0080U);

  for (const auto& [configuration, factor] : {std::pair{0, 1.0}, {2, 0.1}, {4, 0.01}}) {
    board.setRegister(23, configuration);
    // -0x400000 halved by the gain and lowered by 0x10000 is -0x210000, about -3.223 V, and -3.240
    // V with the output error.
    const f64 volts = (-0x210000 * 12.5 / 0x1p23 * 1.01 + 0.015) * factor;
    EXPECT_NEAR(board.measureOutput(1), volts, 1e-12);
    EXPECT_NEAR(board.toVolts(0, measure(board)) * 0.9954725906576888, volts, 2e-6);
  }
}

TEST_F(tSimulatedAnalogTest, AnInputSeesEveryStepOfARunningOutputUntilItUnderruns) {
  tLarxBoard& board = plugInLarx();
  board.removeImperfections();
  setRegisters(board, {{22, 1}, {52, kUnity}, {5, 0x80}, {8, 0x81}, {29, kUnity}});
  tMemory memory;
  // Each step is an eighth of the full scale of 12.5 V, hence the 1.5625 below.
  for (i32 step = 1; step <= 3; ++step) memory.samples.push_back(step << 28);
  board.connectOutputDMA(&memory);
  startGeneration(board, 10);
  tClock::sleep(1000);
  // Two scans to each update.
  const tSamples samples = acquire(board, 10);
  board.connectOutputDMA(nullptr);

  tSamples steps;
  for (const i32 sample : samples) steps.push_back(std::lround(board.toVolts(0, sample) / 1.5625));
  // The first scan comes before the first code. Each code then lasts two scans, and the third is
  // held once the source has run dry.
  EXPECT_EQ(steps, (tSamples{0, 1, 1, 2, 2, 3, 3, 3, 3, 3}));
  EXPECT_EQ(board.read(0, 6, 16), 0x1200U);
}

}  // namespace
}  // namespace nSim
