/*
 * Checks the calibration runtimes of two board families, Qenx and Larx, on a simulated board. A
 * fixture brings the board up, then makes runtimes that share its device and one status. An input
 * runtime goes through prepare, configure and read, an output runtime through prepare and
 * outputLevel; the results are compared with what the simulated board reports of its voltages,
 * registers, relays and accesses. A configure only notes what is wanted, and the following read
 * applies it to the board. As the status is shared, an expected error must be taken or cleared
 * before the next step.
 */
#include <cmath>
#include <numeric>

#include "calibration/larx/tAIRuntimeManagerLarx.h"
#include "calibration/larx/tAORuntimeManagerLarx.h"
#include "calibration/qenx/tAIRuntimeManagerQenx.h"
#include "core/controlCodes.h"
#include "core/tShareableCompositeTimerRegistrar.h"
#include "platform/os/tClock.h"
#include "platform/streams/streamAccess.h"
#include "tests/support/tDeviceTest.h"

namespace nKTVIBR100 {
namespace {

using nSim::tFault;
using tQenxInput = tAIRuntimeManagerQenx;
using tLarxInput = tAIRuntimeManagerLarx;
using tLarxOutput = tAORuntimeManagerLarx;

// At kRate these samples span 2048 / 102400 s = 20 ms.
constexpr u32 kCount = 2048;
constexpr f64 kRate = 102400;
// A tenth of a millivolt, the tolerance for averaged readings.
constexpr f64 kCloseVolts = 1e-4;
// The gain test expects a gain of 1 on this range: 10^(2 / 2 - 1).
constexpr u32 kTenVoltInputRange = 2;
constexpr u32 kTenVoltOutputRange = 3;
constexpr f64 kNaN = std::numeric_limits<f64>::quiet_NaN();
constexpr const char* kRemoteHost = "bench-7";

// A board without imperfections, in service.
class tMeasurementTest : public tDeviceTest {
 protected:
  // The imperfections go before the driver is installed, so that it meets the ideal board from the
  // start. The function returns void because ASSERT_TRUE needs that; a failed assertion leaves
  // only this function, not the test that called it.
  void bringUp(nSim::tBoard& plugged) {
    board = &plugged;
    board->removeImperfections();
    device = &install(*board);
    ASSERT_TRUE(isClean(status));
  }

  // Leaves the runtime unprepared, for tests that need to see what happens before or during
  // prepare. The runtime gets a pointer to the board's capabilities, so a board must have been
  // brought up first.
  template <class Runtime>
  std::unique_ptr<Runtime> create(const std::string& host = "", bool isExternal = false) {
    return make<Runtime>(&status.code(), host, device->getGUID(), &capsOf(*board), isExternal, status);
  }
  template <class Runtime>
  std::unique_ptr<Runtime> prepared(const std::string& host = "") {
    auto runtime = create<Runtime>(host);
    runtime->prepare(status);
    return runtime;
  }

  // The samples start as zeros, so callers must look at the status before they trust the values
  // after a failed read. The count must equal the configured one, or the runtime refuses the read.
  std::vector<i32> read(tAIRuntimeManager& input, u32 count = kCount) {
    std::vector<i32> samples(count);
    input.read(samples, status);
    return samples;
  }
  // Averages the raw codes and converts the mean once. The 0.0 makes the sum an f64; an integer
  // start would let the sum of 2048 large codes overflow.
  f64 readVolts(tAIRuntimeManager& input, u32 channel, u32 count = kCount) {
    const auto samples = read(input, count);
    return board->toVolts(channel, std::accumulate(samples.begin(), samples.end(), 0.0) / count);
  }

  // Set by bringUp and null before it, so the helpers that use the board or the device must not
  // run earlier.
  nSim::tBoard* board = nullptr;
  tInstalledDevice* device = nullptr;
};

// What both families' inputs do alike.
class InputRuntimeTest : public tMeasurementTest, public testing::WithParamInterface<nSim::tModel> {
 protected:
  // The numbers are handed to the runtimes as their source argument, so the order matters. kInput
  // is the exception: it marks a measurement of the channel's own input, and configure turns it
  // into a separate argument.
  enum tSource : u32 { kGround, kReference, kInput };

  void SetUp() override { bringUp(plugIn(GetParam())); }
  static bool isQenx() { return GetParam().family == nSim::tFamily::kQenx; }

  // The family decides the concrete type here, and configure relies on the same decision when it
  // casts back.
  std::unique_ptr<tAIRuntimeManager> createInput(const std::string& host = "", bool isExternal = false) {
    if (isQenx()) return create<tQenxInput>(host, isExternal);
    return create<tLarxInput>(host, isExternal);
  }
  std::unique_ptr<tAIRuntimeManager> preparedInput(const std::string& host = "") {
    auto input = createInput(host);
    input->prepare(status);
    return input;
  }

  // Hides the two families' differing signatures. Qenx takes a flag that is true for an internal
  // source, while Larx takes 1 for a source and 2 for the input, plus a range. The casts are
  // unchecked and hold only for an input that createInput made under the same test parameter.
  void configure(tAIRuntimeManager& input, u32 channel, tSource source = kInput, f64 rate = kRate, u32 count = kCount) {
    if (isQenx())
      return static_cast<tQenxInput&>(input).configure(channel, rate, count, source != kInput, source, status);
    static_cast<tLarxInput&>(input).configure(channel, rate, count, source != kInput ? 1 : 2, kTenVoltInputRange,
                                              source, 1, status);
  }
  // A failed configure does not stop the read, so the caller finds the outcome of both in the
  // status.
  f64 measure(tAIRuntimeManager& input, u32 channel, tSource source = kInput) {
    configure(input, channel, source);
    return readVolts(input, channel);
  }
  // Proves that a runtime works after trouble. It uses channel 1, whereas the failing steps before
  // it use channel 0, so the runtime must take on a new configuration. The status must be at zero
  // on entry, as an error left over counts as a failure here; a NaN reading fails too.
  testing::AssertionResult measuresRightly(tAIRuntimeManager& input) {
    board->connectVoltage(1, -4.25);
    const f64 volts = measure(input, 1);
    if (status.getCode() == 0 && std::abs(volts + 4.25) < kCloseVolts) return testing::AssertionSuccess();
    return testing::AssertionFailure() << volts << " V, " << status.toString();
  }
};

// Every TEST_P of this fixture runs once for each of these four models.
INSTANTIATE_TEST_SUITE_P(Models, InputRuntimeTest,
                         testing::Values(nSim::kPXIQenA, nSim::kPCIQenB, nSim::kPXILarA, nSim::kPXILarB));

TEST_P(InputRuntimeTest, MeasuresEachChannelOnEachSourceFromThisHostOrAnother) {
  const u32 channels = GetParam().inputCount;
  // The channel becomes an f64 in the subtraction, so channel 0 gets -3.5 V and does not wrap
  // round. Each channel has a voltage of its own, so reading a wrong channel shows.
  for (u32 channel = 0; channel < channels; ++channel) board->connectVoltage(channel, channel - 3.5);
  for (const char* host : {"", kRemoteHost}) {
    // One runtime serves all the channels and sources of a host, so each measurement must also
    // undo the switching of the one before.
    const auto input = preparedInput(host);
    for (u32 channel = 0; channel < channels; ++channel) {
      SCOPED_TRACE(testing::Message() << "channel " << channel << " from '" << host << "'");
      EXPECT_NEAR(measure(*input, channel), channel - 3.5, kCloseVolts);
      EXPECT_NEAR(measure(*input, channel, kGround), 0, kCloseVolts);
      EXPECT_NEAR(measure(*input, channel, kReference), board->getReferenceVolts(channel), kCloseVolts);
      ASSERT_TRUE(isClean(status));
    }
  }
}

TEST_P(InputRuntimeTest, SamplesAtEachRateAndCountAfterLettingTheInputSettle) {
  const auto input = preparedInput();
  std::vector<std::pair<f64, u32>> cases{{102400, 4096}, {51200.5, 4096}, {51200, 1000}, {1000, 1000}, {33333.3, 640}};
  // Only Larx inputs are asked for rates above 102400 Hz.
  if (!isQenx()) cases.insert(cases.end(), {{204800, 131072}, {102400.5, 2048}});
  for (const auto& [rate, count] : cases) {
    SCOPED_TRACE(rate);
    // An eighth of the sample rate puts eight samples in a period whatever the rate, which the
    // amplitude check below depends on.
    board->connectTone(0, 5, rate / 8);
    configure(*input, 0, kInput, rate, count);
    const u64 before = tClock::now();
    const auto samples = read(*input, count);
    ASSERT_TRUE(isClean(status));
    // The bound is 1.125 s of settling plus count - 1 sample intervals: 1000 samples at 1000 Hz
    // take at least 1.125 + 0.999 = 2.124 s. The clock counts nanoseconds.
    EXPECT_GE((tClock::now() - before) * 1e-9, 1.125 + (count - 1) / rate);
    EXPECT_NEAR(board->getSampleRate(), rate, rate * 1e-6);

    // With eight samples to a period, any two that lie two apart give the amplitude.
    for (u32 i = 2; i < count; ++i) {
      // Two samples are a quarter period, so the pair is a sine and a cosine of one phase: 2.5 V
      // and 4.33 V give 5 V. Combining raw codes before the conversion works because the ideal
      // board has no offset. A lost or repeated sample breaks the relation.
      ASSERT_NEAR(board->toVolts(0, std::hypot(samples[i], samples[i - 2])), 5, 0.01) << "sample " << i;
    }
  }
}

TEST_P(InputRuntimeTest, RefusesMisuseWithoutTouchingTheBoard) {
  const auto input = createInput();
  // Not yet prepared, so configure and read are both refused with -223001.
  configure(*input, 0);
  EXPECT_TRUE(takeCode(status, -223001));
  read(*input);
  EXPECT_TRUE(takeCode(status, -223001));

  input->prepare(status);
  // Counted after prepare, which may use the board. From here to the end nothing may add an
  // access, not even the valid configure below.
  const u64 accesses = board->getAccessCount();
  // Channels count from 0, so inputCount is the first number out of range.
  configure(*input, GetParam().inputCount);
  EXPECT_TRUE(takeCode(status, -223002));
  // A NaN compares false with everything, so a check that merely looks for rates too low or too
  // high would let it through.
  for (const f64 rate : {0.0, -kRate, kNaN, std::numeric_limits<f64>::infinity()}) {
    configure(*input, 0, kInput, rate);
    EXPECT_TRUE(takeCode(status, -223002)) << rate;
  }
  // None of the refused configures may leave something to read with, hence -223000 and not a
  // measurement.
  read(*input);
  EXPECT_TRUE(takeCode(status, -223000));
  configure(*input, 0);
  // One sample fewer than was configured is refused; the size has to match exactly.
  read(*input, kCount - 1);
  EXPECT_TRUE(takeCode(status, -223002));
  EXPECT_EQ(board->getAccessCount(), accesses);
}

TEST_P(InputRuntimeTest, AFailedReadLeavesTheChainIdleAndFitForTheNext) {
  const auto input = preparedInput();
  const std::pair<tFault, i32> cases[] = {{tFault::kInputOverrun, -200361},
                                          {tFault::kStalledClock, nKTFEN100::kErrorStreamTimedOut},
                                          {tFault::kNeverFinishes, nKTFEN100::kErrorStreamTimedOut}};
  for (const auto& [fault, code] : cases) {
    board->setFault(fault);
    // The reading is dropped, since only the status and the state of the board matter here.
    measure(*input, 0);
    EXPECT_TRUE(takeCode(status, code));
    EXPECT_FALSE(board->isAcquiring());
    board->repair();
    // There is no new prepare in between: the failed read must have kept the chain reserved and
    // stopped the acquisition.
    EXPECT_TRUE(measuresRightly(*input)) << "after " << code;
  }
}

TEST_P(InputRuntimeTest, TwoRuntimesTakeTurnsAndEachWritesItsTimingAnew) {
  const auto first = preparedInput();
  EXPECT_TRUE(measuresRightly(*first));
  // The first runtime holds the chain, so the second one's prepare is refused, and trying again
  // changes nothing. Using it then yields the same -200324, not the -223001 of a runtime that was
  // never prepared.
  const auto second = preparedInput();
  EXPECT_TRUE(takeCode(status, -200324));
  second->prepare(status);
  EXPECT_TRUE(takeCode(status, -200324));
  measure(*second, 0);
  EXPECT_TRUE(takeCode(status, -200324));

  first->unprepare(status);
  EXPECT_TRUE(measuresRightly(*second));
  second->unprepare(status);
  // The second runtime has used the board since, so the first must not count on finding its
  // earlier settings there.
  first->prepare(status);
  EXPECT_TRUE(measuresRightly(*first));
}

TEST_P(InputRuntimeTest, CanBePreparedAgainAfterAResetTookItsChain) {
  const auto input = preparedInput();
  send(*device, kDriverControlReset);
  ASSERT_TRUE(isClean(status));
  // The runtime still believes itself prepared, and learns of the loss only when it uses the
  // chain.
  measure(*input, 0);
  EXPECT_TRUE(takeCode(status, -88709));
  input->unprepare(status);
  input->prepare(status);
  EXPECT_TRUE(measuresRightly(*input));
}

TEST_P(InputRuntimeTest, OnlyAnExternalCalibrationMeasuresOverABadChecksum) {
  auto image = board->getEEPROM();
  // Flips a single bit, so that the stored checksum no longer fits the contents.
  image.bytes[60] ^= 1;
  board->setEEPROM(image);
  send(*device, kDriverControlReset);
  // Drops whatever the reset reported about the damaged image, so that the loop sees only the
  // runtimes' own codes.
  status.clear();
  for (const bool isExternal : {false, true}) {
    // Each input is destroyed at the end of its pass, before the next one is made.
    const auto input = createInput("", isExternal);
    input->prepare(status);
    measure(*input, 0);
    EXPECT_TRUE(takeCode(status, isExternal ? 0 : -200152));
  }
}

TEST_P(InputRuntimeTest, EveryAllocationFailureIsReportedAndCanBeRecoveredFrom) {
  // Pass n refuses the nth allocation of prepare and measure. If the two make 12 requests, passes
  // 1 to 12 each hit one; pass 13 counts only 12, fewer than n, and ends the loop. That last pass
  // ran undisturbed, so the status must be clean afterwards.
  for (u64 n = 1;; ++n) {
    const auto input = createInput(kRemoteHost);
    const u64 before = tHeapMonitor::getRequestCount();
    tHeapMonitor::failRequest(n);
    input->prepare(status);
    measure(*input, 0);
    // Switches the refusal off before the recovery, which needs its allocations.
    tHeapMonitor::failRequest(0);
    if (tHeapMonitor::getRequestCount() - before < n) {
      std::cerr << "END " << n << "\n";
      break;
    }
    EXPECT_TRUE(status.isFatal()) << "allocation " << n;
    // There is no unprepare first. When the failure came in measure, the runtime is already
    // prepared, so prepare must cope with that too.
    input->prepare(status.clear());
    ASSERT_TRUE(measuresRightly(*input)) << "allocation " << n;
  }
  EXPECT_TRUE(isClean(status));
}

// Whatever a read fails in, applying the changes of the configure included, it keeps no more memory than it found.
TEST_P(InputRuntimeTest, AFailedReadKeepsNoMoreMemoryThanItFound) {
  const auto input = preparedInput();
  for (u64 n = 1;; ++n) {
    SCOPED_TRACE(testing::Message() << "allocation " << n << " of the read refused");
    // Counted before configure, so whatever configure stores for the read must be gone as well
    // once the read has failed.
    const u64 blocks = tHeapMonitor::getLiveBlockCount();
    configure(*input, 0, kGround);
    const u64 before = tHeapMonitor::getRequestCount();
    tHeapMonitor::failRequest(n);
    read(*input);
    tHeapMonitor::failRequest(0);
    if (tHeapMonitor::getRequestCount() - before < n) break;
    EXPECT_TRUE(status.isFatal());
    // Cleared before the blocks are compared, so that nothing held by the status itself is
    // counted.
    status.clear();
    EXPECT_EQ(tHeapMonitor::getLiveBlockCount(), blocks);
  }
  EXPECT_TRUE(isClean(status));

  // A reset takes the chain, so that the changes cannot be applied.
  send(*device, kDriverControlReset);
  // Counted anew, because the reset may have changed what the driver holds.
  const u64 blocks = tHeapMonitor::getLiveBlockCount();
  configure(*input, 1, kGround);
  read(*input);
  EXPECT_TRUE(takeCode(status, -88709));
  EXPECT_EQ(tHeapMonitor::getLiveBlockCount(), blocks);
}

class QenxInputRuntimeTest : public tMeasurementTest {};

TEST_F(QenxInputRuntimeTest, RoundsTheTuningWordUpTheFilterDelayToTheNearestAndOversamplesByTheSpeed) {
  auto& qenx = plugInQenx();
  bringUp(qenx);
  const auto input = prepared<tQenxInput>();

  // The wait that the DDS starts at its commit, taken at the next access to the board: the clock has not moved since.
  // Lest it run out early, a timer adds a tick of a millisecond to its timeout.
  constexpr u64 kTickMicroseconds = 1000;
  // Names the DDS's settling timer within the subsystem timer found below.
  const tTimerIdentifier settle(device->getGUID(), "nKTVIBR100::tDDSQenA", 0);
  iCompositeTimerTimeout* subsystem =
      tShareableCompositeTimerRegistrar::findTimer({device->getGUID(), "AISubsystemTimer", 0}, status);
  ASSERT_NE(subsystem, nullptr);
  u64 settleMicroseconds = 0;
  // The callback runs at accesses to the board and keeps the first remaining time it sees for a
  // started timer; a value other than 0 stops further captures. It has its own status, so that its
  // queries cannot disturb the one under test.
  board->watchBus([&](const nSim::tAccess&) {
    tStatus2 own;
    if (settleMicroseconds == 0 && subsystem->hasTimer(settle, own) && subsystem->isTimerStarted(settle, own)) {
      settleMicroseconds = subsystem->getLongestRemainingTime(kMicroseconds, own);
    }
  });

  // The converter's filter delays by 38.8 samples.
  const struct {
    f64 rate;
    u32 word;
    u64 settleMicroseconds;
  } cases[] = {{102400, 0x20000000, 379}, {51200.5, 268438078, 758}, {51200, 0x20000000, 758}};
  // The delay is 38.8 / rate: 378.9 us at 102400 Hz becomes 379, and 757.8 us at 51200 Hz becomes
  // 758. The word for 51200.5 Hz is 51200.5 x 5242.88 = 268438077.44, rounded up. At 51200 Hz the
  // factor doubles, which gives the same word as 102400 Hz.
  for (const auto& expected : cases) {
    settleMicroseconds = 0;
    input->configure(0, expected.rate, kCount, 0, 0, status);
    read(*input);
    EXPECT_EQ(qenx.getTuningWord(), expected.word) << expected.rate;
    EXPECT_EQ(settleMicroseconds, expected.settleMicroseconds + kTickMicroseconds) << expected.rate;
  }
  // The callback refers to local variables, so it has to be removed before they go out of scope.
  board->watchBus(nullptr);
  EXPECT_TRUE(isClean(status));
}

TEST_F(QenxInputRuntimeTest, WithoutCapabilitiesItCannotBePrepared) {
  // Built directly, because create needs a board. The constructor reports the null capabilities,
  // and a later prepare is refused as well.
  tQenxInput input("", tGUID(), nullptr, false, status);
  EXPECT_TRUE(takeCode(status, -50352));
  input.prepare(status);
  EXPECT_TRUE(takeCode(status, -223001));
}

class LarxRuntimesTest : public tMeasurementTest {
 protected:
  static constexpr f64 kTopRate = 204800;
  // One code is about 1.49 microvolts on the ten-volt output range; the other ranges scale this
  // down by tens.
  static constexpr f64 kVoltsPerCode = 12.5 / 0x1p23;

  void SetUp() override { bringUp(larx); }

  // Plugged in while the fixture is constructed, hence before SetUp brings it up.
  nSim::tLarxBoard& larx = plugInLarx();
};

TEST_F(LarxRuntimesTest, EachRangeHasItsGainAndAChannelThatIsLeftReturnsToItsInput) {
  // Codes per volt at a gain of 1. The raw codes are compared, without the board's own conversion,
  // so that the gain itself is tested.
  constexpr f64 kSamplesPerVolt = 0x1p32 / 40;
  constexpr u32 kSourceRelay = 5;
  const auto input = prepared<tLarxInput>();
  larx.connectVoltage(1, 0.25);
  for (u32 range = 0; range < 6; ++range) {
    input->configure(1, kTopRate, kCount, tLarxInput::kOnInput, range, 0, 1, status);
    // Each range multiplies the gain by the square root of ten: 0.1 on range 0, 1 on range 2, 10
    // on range 4. Dividing by 2.0 keeps the odd ranges from falling onto their even neighbours.
    const f64 expected = 0.25 * kSamplesPerVolt * std::pow(10, range / 2.0 - 1);
    EXPECT_NEAR(read(*input).back(), expected, 2e-2 * expected) << range;
  }
  // In the second pass channel 0, left on the calibration source by the first, must be back at its
  // input, which is relay position 2.
  for (const u32 channel : {0, 1}) {
    input->configure(channel, kTopRate, kCount, tLarxInput::kOnCalibrationSource, kTenVoltInputRange, 0, 1, status);
    read(*input);
    EXPECT_EQ(larx.getRelay(channel, kSourceRelay), 1U);
    EXPECT_EQ(larx.getRelay(1 - channel, kSourceRelay), 2U);
  }
  EXPECT_TRUE(isClean(status));
}

// The ratio lowers with the rate, and the DDS runs at the largest power of two (from 2) times the converter's clock
// that stays within the model's limit, with its tuning word rounded up. The figures are worked out by hand from the
// records: 42.94967296 words to the hertz, and limits of 26214400.05 Hz on a LarA and 26214418.79 Hz on a LarB.
class LarxInputTimingTest : public tMeasurementTest, public testing::WithParamInterface<nSim::tModel> {
 protected:
  void SetUp() override { bringUp(plugInLarx(GetParam())); }
};

INSTANTIATE_TEST_SUITE_P(Models, LarxInputTimingTest, testing::ValuesIn(nSim::kLarxModels));

TEST_P(LarxInputTimingTest, EachRateGetsItsRatioTuningWordAndDDSSettingExactly) {
  struct tDDS {
    u32 tuningWord;
    u32 setting;  // twice the DDS frequency's 1.68 MHz steps, rounded up
  };
  struct tCase {
    f64 rate;
    u32 ratio;
    tDDS onLarA;
    tDDS onLarB;
  };
  const tCase cases[] = {
      // 2 x 64 x 204800 Hz = 26214400 Hz.
      {204800, 64, {1125899907, 32}, {1125899907, 32}},
      {102400, 128, {1125899907, 32}, {1125899907, 32}},
      {51200, 256, {1125899907, 32}, {1125899907, 32}},
      // Within the tolerance of the threshold. Twice 256 x 51200.0001 Hz is beyond a LarA's limit, and stays.
      {51200.0001, 256, {1125899910, 32}, {1125899910, 32}},
      // Beyond it: twice 128 x 51200.0002 Hz, or four times where that fits.
      {51200.0002, 128, {562949956, 16}, {1125899912, 32}},
      // 64 x 256 x 1000 Hz = 16384000 Hz.
      {1000, 256, {703687442, 20}, {703687442, 20}},
  };
  constexpr u32 kTuningWordRegister = 2;
  constexpr u32 kConverterRegister = 5;
  constexpr u32 kRatioShift = 4;  // bits 5 and 4 halve the largest ratio so often
  constexpr u32 kRatioMask = 3;
  constexpr u32 kLargestRatio = 256;
  constexpr u32 kDDSRegister = 61;

  const auto input = prepared<tLarxInput>();
  // The LarA is told from the LarB by its having outputs.
  const bool isLarA = GetParam().outputCount > 0;
  for (const tCase& each : cases) {
    SCOPED_TRACE(each.rate);
    input->configure(0, each.rate, kCount, tLarxInput::kOnInput, kTenVoltInputRange, 0, 1, status);
    read(*input);
    ASSERT_TRUE(isClean(status));

    // The board keeps its timing after the acquisition.
    const tDDS& dds = isLarA ? each.onLarA : each.onLarB;
    EXPECT_EQ(board->getRegister(kTuningWordRegister), dds.tuningWord);
    // The shift binds tighter than the mask. A field of 2 gives 256 >> 2 = 64.
    EXPECT_EQ(kLargestRatio >> (board->getRegister(kConverterRegister) >> kRatioShift & kRatioMask), each.ratio);
    EXPECT_EQ(board->getRegister(kDDSRegister), dds.setting);
  }
}

TEST_F(LarxRuntimesTest, AnOutputHoldsItsLevelOnEachRangeAndTheInputReadsItBack) {
  constexpr f64 kLoopBackGain = 1 / 0.9954725906576888;
  struct tCase {
    u32 channel;
    i32 code;
    u32 range;
    f64 factor;
  };
  // Code -3000000 on range 2 is -4.4703 V x 0.1 = -0.44703 V. The last case sets channel 1 to zero
  // after a level other than zero, so an output that was not updated would show.
  const tCase cases[] = {
      {0, 6000000, 3, 1}, {1, -6000000, 3, 1}, {0, -3000000, 2, 0.1}, {1, 5000000, 1, 0.01}, {1, 0, 3, 1}};
  for (const char* host : {"", kRemoteHost}) {
    const auto input = prepared<tLarxInput>(host);
    // Input and output stay prepared side by side; neither keeps the other from its chain.
    const auto output = prepared<tLarxOutput>(host);
    for (const auto& [channel, code, range, factor] : cases) {
      SCOPED_TRACE(testing::Message() << "code " << code << " from '" << host << "'");
      const f64 volts = code * kVoltsPerCode * factor;
      output->outputLevel(channel, code, kTopRate, range, 1, 0, status);
      ASSERT_TRUE(isClean(status));
      // The generation has ended by the time outputLevel returns, yet the level must still stand
      // at the output.
      EXPECT_FALSE(larx.isGenerating());
      EXPECT_NEAR(larx.measureOutput(channel), volts, 1e-9);
      EXPECT_NEAR(larx.getUpdateRate(), kTopRate, 0.01);

      input->configure(0, kTopRate, kCount, tLarxInput::kOnCalibrationSource, kTenVoltInputRange,
                       tLarxInput::kFirstOutput + channel, 1, status);
      EXPECT_NEAR(readVolts(*input, 0), volts * kLoopBackGain, kCloseVolts);
    }
  }
  EXPECT_TRUE(isClean(status));
}

TEST_F(LarxRuntimesTest, AnOutputWorksThroughoutItsWindowOfRates) {
  const auto output = prepared<tLarxOutput>();
  // The factor is the largest power of two that keeps factor x rate within 204800 Hz, with a small
  // tolerance. 128 x 1600.0001 = 204800.0128 still passes, while 128 x 1600.0002 = 204800.0256
  // does not, which leaves 64.
  const std::pair<f64, u32> cases[] = {{1000, 128}, {1600.0001, 128}, {1600.0002, 64},
                                       {25600, 8},  {102400, 2},      {102401, 1}};
  i32 code = 0;
  for (const auto& [rate, factor] : cases) {
    EXPECT_EQ(tLarxOutput::selectInterpolationFactor(rate), factor) << rate;
    // A new code for each rate, so that a level left from the rate before cannot pass.
    code += 100000;
    output->outputLevel(0, code, rate, kTenVoltOutputRange, 1, 0, status);
    EXPECT_TRUE(takeCode(status, 0)) << rate;
    EXPECT_NEAR(larx.measureOutput(0), code * kVoltsPerCode, 1e-9) << rate;
  }
}

TEST_F(LarxRuntimesTest, ARefusedLevelTouchesNothingAndSpoilsNoLaterPrepare) {
  const auto output = create<tLarxOutput>();
  const auto put = [&](tLarxOutput& runtime, u32 channel, f64 rate) {
    runtime.outputLevel(channel, 1000, rate, kTenVoltOutputRange, 1, 0, status);
  };
  put(*output, 0, kTopRate);
  EXPECT_TRUE(takeCode(status, -223001));

  output->prepare(status);
  const auto rival = prepared<tLarxOutput>();
  EXPECT_TRUE(takeCode(status, -200324));
  const u64 accesses = larx.getAccessCount();
  put(*rival, 0, kTopRate);
  EXPECT_TRUE(takeCode(status, -200324));
  // Rates just outside 1000 to 204800 Hz, a NaN, and the first channel beyond the two outputs. An
  // output answers all of them with -223000, where an input reports -223002.
  const std::pair<u32, f64> cases[] = {{0, 999.9}, {0, 204800.1}, {0, kNaN}, {2, kTopRate}};
  for (const auto& [channel, rate] : cases) {
    put(*output, channel, rate);
    EXPECT_TRUE(takeCode(status, -223000)) << channel << " at " << rate;
  }
  EXPECT_EQ(larx.getAccessCount(), accesses);

  // The refusals, the rival's included, must not stop the holder from giving up its chain and
  // taking it again.
  output->unprepare(status);
  output->prepare(status);
  put(*output, 1, kTopRate);
  EXPECT_TRUE(isClean(status));
}

TEST_F(LarxRuntimesTest, AfterAFailedLevelTheNextComesOutRight) {
  const auto output = prepared<tLarxOutput>();
  i32 code = 0;
  // Expects the failure to be fatal and the generation stopped, then sets a level on the same
  // runtime without a new prepare. The code grows each time and differs from the -1 of the failing
  // calls, so an old level cannot pass for a recovered one.
  const auto expectRecovery = [&] {
    EXPECT_TRUE(status.isFatal());
    EXPECT_FALSE(larx.isGenerating());
    larx.repair();
    code += 10000;
    output->outputLevel(0, code, kTopRate, kTenVoltOutputRange, 1, 0, status.clear());
    EXPECT_TRUE(takeCode(status, 0));
    EXPECT_NEAR(larx.measureOutput(0), code * kVoltsPerCode, 1e-9);
  };

  output->outputLevel(0, -1, kTopRate, 4, 1, 0, status);  // no such range
  expectRecovery();
  larx.stick(nSim::tLarxBoard::kDACBusy);
  output->outputLevel(0, -1, kTopRate, kTenVoltOutputRange, 1, 0, status);
  expectRecovery();
  for (u64 n = 1;; ++n) {
    SCOPED_TRACE(testing::Message() << "allocation " << n);
    // Works like the inputs' allocation loop, but on one runtime that lives through all the
    // failures, so damage that adds up would show as well.
    const u64 before = tHeapMonitor::getRequestCount();
    tHeapMonitor::failRequest(n);
    output->outputLevel(0, -1, kTopRate, kTenVoltOutputRange, 1, 0, status);
    tHeapMonitor::failRequest(0);
    if (tHeapMonitor::getRequestCount() - before < n) {
      std::cerr << "END " << n << "\n";
      break;
    }
    expectRecovery();
  }
}

}  // namespace
}  // namespace nKTVIBR100
