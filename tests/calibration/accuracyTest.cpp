/*
 * Runs full calibrations on simulated boards and judges them from outside, by acquiring known
 * voltages and measuring the outputs. tBench holds the shared state: the board, its installed
 * driver, the calibration manager and one status that goes through the calls, so an expected error
 * must be taken out of it before the next step. An external session is opened, adjusted, and then
 * committed or cancelled; a reset afterwards shows what was stored. tAccuracy does this for each
 * simulated model, tAdjustments looks at single adjustments, and tBrokenBoard runs damaged boards
 * against the errors that they must cause.
 */
#include <gmock/gmock.h>

#include <cmath>
#include <numeric>

#include "calibration/larx/tAIRuntimeManagerLarx.h"
#include "calibration/larx/tAORuntimeManagerLarx.h"
#include "calibration/larx/tCalibrationLibLarx.h"
#include "calibration/qenx/tAIRuntimeManagerQenx.h"
#include "calibration/ziderav.h"
#include "platform/calibration/iCalibrationManager.h"
#include "tests/support/tDeviceTest.h"

// Whole calibrations of imperfect boards, judged by the voltages and the clock that the simulator knows to be true.

namespace nKTVIBR100 {
namespace {

using nKTZEK100::tReportItem;
using nSim::tModel;

// On a 10 V range, 2 ppm of full scale is 20 microvolts, and the 50 ppm allowed for outputs is
// 500.
constexpr f64 kInputTolerancePPM = 2;
constexpr f64 kOutputTolerancePPM = 50;
// About three steps of the clock's trim, which are 0.3 ppm each.
constexpr f64 kClockTolerancePPM = 1;

struct tOutputRange {
  f64 fullScale;
  f64 decibels;
  u32 index;
};
// The columns must agree: full scale is 10 V times 10^(decibels / 20), so -20 dB goes with 1 V.
// The calibration call takes the decibels, the runtime manager the index.
constexpr tOutputRange kOutputRanges[] = {{10, 0, 3}, {1, -20, 2}, {0.1, -40, 1}};

class tBench : public tDeviceTest {
 protected:
  // May be called again within one test, as expectFailures does for each case. The old driver is
  // then removed before the board that it runs on.
  void setUpBoard(const tModel& model, u64 seed = 1) {
    if (board != nullptr) {
      uninstall(*device);
      unplug(*board);
    }
    board = &plugIn(model, seed);
    bringUp();
  }

  // Off and on again, with a new driver: only the EEPROM remembers.
  void reset() {
    // bringUp sets device and manager anew, so a runtime manager built before a reset must not be
    // used after it.
    uninstall(*device);
    board->powerCycle();
    bringUp();
  }

  bool isLarx() const { return board->getModel().family == nSim::tFamily::kLarx; }
  // The cast is unchecked, so this is for Larx boards alone; tests that run on both families ask
  // isLarx() first.
  nSim::tLarxBoard& larx() { return static_cast<nSim::tLarxBoard&>(*board); }
  u32 inputCount() const { return board->getModel().inputCount; }

  void open() { manager->initializeExternalCalibration(u"ZV", _handle, status); }
  void commit() { manager->closeExternalCalibration(nKTCAL100::kEndCalCommit, _handle, status); }
  void cancel() { manager->closeExternalCalibration(nKTCAL100::kEndCalCancel, _handle, status); }

  // The connected voltage and the one that the driver is told are the same here. A test that needs
  // them to differ connects its own signal and makes the call directly.
  void adjustAI(f64 volts) {
    for (u32 channel = 0; channel < inputCount(); ++channel) board->connectVoltage(channel, volts);
    OrvelVIBCalAdjustAI(manager, volts, &status);
  }

  void adjustTimebase(f64 hertz) {
    // Takes the place of whatever voltage channel 0 had.
    board->connectTone(0, 5, hertz);
    OrvelVIBCalAdjustTimebase(manager, hertz, &status);
  }

  // The two levels are fractions of full scale.
  void adjustAO(f64 lower = -0.9, f64 upper = 0.9) {
    // Each range is measured at both levels before it is adjusted. With the default levels the 10
    // V range is asked for -9 V and 9 V, and y1 and y2 are what really came out.
    for (u32 output = 0; output < board->getModel().outputCount; ++output) {
      for (const tOutputRange& range : kOutputRanges) {
        const f64 y1 = putOut(output, range, lower);
        const f64 y2 = putOut(output, range, upper);
        OrvelVIBCalAdjustAO(manager, output, lower * range.fullScale, y1, upper * range.fullScale, y2, range.decibels,
                            &status);
      }
    }
  }

  // Answers what a voltmeter reads.
  f64 putOut(u32 output, const tOutputRange& range, f64 level) {
    // Equals 6710886.4 codes, so that signals up to 1.25 times full scale fit into 24 signed bits.
    // A level of 0.9 is rounded to code 6039798.
    constexpr f64 kFullScaleCode = 0x1p23 / 1.25;
    // Built anew for each level, so no runtime manager from before an adjustment is used after it.
    // Its type limits putOut to Larx boards.
    tAORuntimeManagerLarx runtime("", device->getGUID(), &capsOf(*board), false, status);
    runtime.prepare(status);
    runtime.outputLevel(output, std::lround(level * kFullScaleCode), 204800, range.index, 1, 0, status);
    return larx().measureOutput(output);
  }

  // The worst of all channels and ranges, in ppm of full scale.
  f64 inputError() {
    f64 worst = 0;
    for (u32 channel = 0; channel < inputCount(); ++channel) {
      // The six Larx ranges shrink by the square root of ten: 100, 31.6, 10, 3.16, 1 and 0.316 V.
      // Qenx is measured on its 10 V range.
      for (u32 range = 0; range < (isLarx() ? 6 : 1); ++range) {
        const f64 fullScale = isLarx() ? 100 / std::pow(10, range / 2.0) : 10;
        for (const f64 level : kLevels) {
          board->connectVoltage(channel, level * fullScale);
          // Both terms are fractions of full scale, so 0.900001 read for 0.9 counts as 1 ppm.
          worst = std::max(worst, 1e6 * std::abs(acquire(channel, range) - level));
        }
      }
    }
    // EXPECT is needed here, because ASSERT returns without a value and does not compile in a
    // function that answers one.
    EXPECT_TRUE(isClean(status));
    return worst;
  }

  // Answers 0 for a board without outputs, so expectAccurate can call it there too. A model with
  // outputs must be a Larx, since putOut is made for those.
  f64 outputError() {
    f64 worst = 0;
    for (u32 output = 0; output < board->getModel().outputCount; ++output) {
      for (const tOutputRange& range : kOutputRanges) {
        for (const f64 level : kLevels) {
          worst = std::max(worst, 1e6 * std::abs(putOut(output, range, level) / range.fullScale - level));
        }
      }
    }
    EXPECT_TRUE(isClean(status));
    return worst;
  }

  void expectAccurate(const char* when) {
    // A failure leaves this function but not the test that called it, whose later steps still run.
    ASSERT_TRUE(isClean(status)) << when;
    EXPECT_LT(inputError(), kInputTolerancePPM) << when;
    EXPECT_LT(outputError(), kOutputTolerancePPM) << when;
    EXPECT_TRUE(board->getEEPROM().hasValidChecksum()) << when;
  }

  nSim::tBoard* board = nullptr;
  tInstalledDevice* device = nullptr;
  nKTCAL100::iCalibrationManager* manager = nullptr;

 private:
  // Zero shows the offset by itself, and the outer levels add the gain error on either side while
  // staying inside full scale.
  static constexpr f64 kLevels[] = {-0.9, 0, 0.9};
  static constexpr u32 kSampleCount = 4096;

  void bringUp() {
    device = &install(*board);
    auto* broker = device->getInterface<nKTCAL100::iCalibrationManagerBroker>(status);
    // Returns before broker is used, as it cannot be relied on after a failure.
    ASSERT_TRUE(isClean(status));
    manager = broker->acquireCalibrationManager(status);
  }

  // As a fraction of full scale.
  f64 acquire(u32 channel, u32 range) {
    // Half of what an i32 can hold, so a reading may go well past full scale before it overflows.
    constexpr f64 kFullScaleSample = 0x1p30;
    std::vector<i32> samples(kSampleCount);
    // Generic because the two runtime classes are used alike except for the arguments of
    // configure: Larx takes the range and two more, Qenx a single one.
    const auto readWith = [&](auto runtime, auto... modes) {
      runtime.prepare(status);
      runtime.configure(channel, 102400, kSampleCount, runtime.kOnInput, modes..., status);
      runtime.read(samples, status);
    };
    if (isLarx()) {
      readWith(tAIRuntimeManagerLarx("", device->getGUID(), &capsOf(*board), false, status), range, 0, 1);
    } else {
      readWith(tAIRuntimeManagerQenx("", device->getGUID(), &capsOf(*board), false, status), 0);
    }
    // Starting from 0.0 keeps the sum in f64: 4096 samples near 2^30 add up to about 2^42, far too
    // much for an i32.
    return std::accumulate(samples.begin(), samples.end(), 0.0) / kSampleCount / kFullScaleSample;
  }

  nKTCAL100::tCalibrationHandle _handle = 1;
};

class tAccuracy : public tBench, public testing::WithParamInterface<tModel> {
 protected:
  // Another board for each model, and for each seed that the test program is given.
  void SetUp() override {
    setUpBoard(GetParam(), GetParam().productID + 100 * GTEST_FLAG_GET(random_seed));
    // Shows that the board starts out clearly wrong, by more than 1000 ppm against a tolerance of
    // 2. Otherwise the tests could pass without a calibration having done anything.
    ASSERT_GT(inputError(), 1000);
  }
};
INSTANTIATE_TEST_SUITE_P(, tAccuracy, testing::ValuesIn(nSim::kModels));

// The first check covers the constants in use right after calibrating, the second those that were
// stored and loaded again.
TEST_P(tAccuracy, ASelfCalibrationMeetsTheTolerancesAndSurvivesAReset) {
  manager->selfCalibrate(status);
  expectAccurate("calibrated");
  reset();
  expectAccurate("after a reset");
}

TEST_P(tAccuracy, AnExternalCalibrationDoesTooAndTeachesTheBoardItsReferences) {
  // They have aged, each in its own way.
  board->setReferenceVolts(0, 5.045);
  // The two references are now 9000 ppm above and below five volts, so a driver that went on
  // assuming five would miss the tolerance by far.
  board->setReferenceVolts(inputCount() - 1, 4.955);

  open();
  adjustAI(9);
  if (isLarx()) adjustTimebase(1000);
  adjustAO();
  commit();
  expectAccurate("calibrated");
  reset();
  expectAccurate("after a reset");
  if (isLarx()) {
    EXPECT_NEAR(larx().getClockErrorPPM(), 0, kClockTolerancePPM);
  }

  // The inputs drift after the session is closed, so this time the driver has just the board's
  // references to go by. It can meet the tolerance only if the external calibration stored their
  // aged values.
  for (u32 channel = 0; channel < inputCount(); ++channel) board->setInputError(channel, {1.01, 0.001});
  manager->selfCalibrate(status);
  expectAccurate("after drift and a self-calibration");
}

class tAdjustments : public tBench {
 protected:
  void SetUp() override { setUpBoard(nSim::kPXILarA); }
};

// Both output levels lie above zero, and dates are read in between, which must not disturb the
// constants gathered so far. The inputs are not adjusted, so the test judges the outputs and the
// clock and does not call expectAccurate.
TEST_F(tAdjustments, NeedNeitherSymmetricPointsNorTheMapOnTheWorkingArea) {
  const auto askForTheExternalDate = [&] {
    manager->getLastCalibrationDateAndTime(nKTCAL100::kExternalCalibrationArea, status);
  };
  const nSim::tEEPROMImage before = board->getEEPROM();
  open();
  askForTheExternalDate();
  adjustAO(0.1, 0.8);
  askForTheExternalDate();
  adjustTimebase(1003.7);
  // Nothing may reach the EEPROM before the commit.
  EXPECT_EQ(board->getEEPROM(), before);

  commit();
  reset();
  EXPECT_LT(outputError(), kOutputTolerancePPM);
  EXPECT_NEAR(larx().getClockErrorPPM(), 0, kClockTolerancePPM);
}

// The failed timebase repeat wrote nothing into the working area, which still holds the trim that was found first; the
// failed AI repeat has overwritten the constants of the first.
TEST_F(tAdjustments, AFailedRepeatIsNotStoredAlongWithALaterSuccess) {
  // Stores good input constants. The final check needs them, because the failed AI repeat leaves
  // the session without any worth storing.
  manager->selfCalibrate(status);
  const u32 storedTrim = larx().getTrim();
  open();
  adjustAI(5);
  adjustTimebase(1000);
  ASSERT_TRUE(isClean(status));
  const u32 trim = larx().getTrim();
  ASSERT_NE(trim, storedTrim);

  // Takes the tone off channel 0, so there is no frequency to measure.
  board->connectVoltage(0, 0);
  OrvelVIBCalAdjustTimebase(manager, 1000, &status);
  EXPECT_TRUE(takeCode(status, -200723));
  // Channel 0 now has 0 V and the others still have 5 V while the driver is told 9 V, so the gain
  // comes out beyond its limit.
  OrvelVIBCalAdjustAI(manager, 9, &status);
  EXPECT_TRUE(takeCode(status, -200718));
  adjustAO();
  commit();
  reset();
  expectAccurate("after a reset");
  EXPECT_EQ(larx().getTrim(), trim);
  EXPECT_NEAR(larx().getClockErrorPPM(), 0, kClockTolerancePPM);
}

// The offset is taken out before the gain is judged. Scaled by the output's gain as well, it is left short by 6 %.
TEST_F(tAdjustments, AnOutputWhoseGainFailsKeepsItsNewOffset) {
  constexpr tOutputRange kTenVolts = kOutputRanges[0];
  constexpr nSim::tPathError kError{.gain = 0.94, .offsetVolts = 0.05};
  larx().setOutputError(0, kError);
  open();
  // With this error the two outputs are -4.65 V and 4.75 V. Their middle is the offset of 0.05 V,
  // and 9.4 V over a step of 10 V is the failing gain of 0.94.
  const f64 y1 = putOut(0, kTenVolts, -0.5);
  const f64 y2 = putOut(0, kTenVolts, 0.5);
  EXPECT_NEAR(putOut(0, kTenVolts, 0), kError.offsetVolts, 1e-6);
  OrvelVIBCalAdjustAO(manager, 0, -5, y1, 5, y2, kTenVolts.decibels, &status);
  EXPECT_TRUE(takeCode(status, -200720));
  // The correction goes through the same gain: 0.047 V of the 0.05 V are taken out and 0.003 V
  // remain.
  EXPECT_NEAR(putOut(0, kTenVolts, 0), kError.offsetVolts * (1 - kError.gain), 1e-6);
  cancel();
}

// The adjustment moves the board's trim at once, before anything is committed. After the cancel,
// the self-calibration writes its own results to the EEPROM and must not carry the abandoned trim
// along.
TEST_F(tAdjustments, ASelfCalibrationDoesNotStoreACancelledTrim) {
  const u32 trim = larx().getTrim();
  open();
  adjustTimebase(1000);
  ASSERT_NE(larx().getTrim(), trim);
  cancel();
  manager->selfCalibrate(status);
  reset();
  EXPECT_EQ(larx().getTrim(), trim);
}

// Each acquisition sees a tone of its own, in the order given, so that the estimates are known.
TEST_F(tAdjustments, AMeasuredFrequencyIsTheMedianEstimateAndASpreadIsReportedWithIt) {
  constexpr u32 kRange = 2;
  constexpr f64 kRate = 204800;
  constexpr u32 kCount = 131072;
  // Leaves no clock error of the board's own, which would shift each estimate away from the true
  // tone.
  board->removeImperfections();
  std::vector<f64> tones;
  std::size_t acquisitions = 0;
  bool wasAcquiring = false;
  // Called on bus accesses, it looks for the moment at which an acquisition begins and then
  // connects the next tone. The index check also covers the time before measure has filled the
  // list. It refers to local variables, so it has to be removed before the test ends.
  board->watchBus([&](const nSim::tAccess&) {
    const bool isAcquiring = board->isAcquiring();
    if (isAcquiring && !wasAcquiring && acquisitions < tones.size()) board->connectTone(0, 5, tones[acquisitions++]);
    wasAcquiring = isAcquiring;
  });

  tAIRuntimeManagerLarx runtime("", device->getGUID(), &capsOf(*board), false, status);
  runtime.prepare(status);
  tCalibrationLibLarx lib(&runtime, status);
  lib.setSampleRate(kRate);
  lib.setSampleCount(kCount, status);
  std::vector<f64> work(kCount);
  const auto measure = [&](f64 hertzApart) {
    // Eleven tones, of which 1000.5 Hz times the spacing is the sixth smallest.
    tones.clear();
    // Sorted, these have 0.5 in the middle. In the order given the sixth is 0, so picking without
    // sorting would answer 1000 Hz.
    for (const f64 steps : {3.0, -2.0, 0.5, 5.0, -4.0, 0.0, 1.0, -1.0, 2.0, -3.0, 4.0}) {
      tones.push_back(1000 + steps * hertzApart);
    }
    acquisitions = 0;
    board->connectTone(0, 5, tones.front());
    const f64 hertz = lib.measureTimebase(0, kRange, tones.size(), work, status);
    EXPECT_EQ(acquisitions, tones.size());
    return hertz;
  };

  // A spread of 9 mHz in 1005 Hz is within the 1e-5 allowed, and one of 10.8 mHz is not.
  EXPECT_NEAR(measure(1e-3), 1000.0005, 1e-4);
  EXPECT_TRUE(isClean(status));
  // The steps span nine spacings, and 1e-5 of 1005 Hz allows 10.05 mHz. The median is answered all
  // the same, next to the error.
  EXPECT_NEAR(measure(1.2e-3), 1000.0006, 1e-4);
  EXPECT_TRUE(takeCode(status, -200723));
  EXPECT_NEAR(measure(1), 1000.5, 1e-4);
  EXPECT_TRUE(takeCode(status, -200723));
  board->watchBus(nullptr);
}

class tBrokenBoard : public tBench {
 protected:
  using tStep = std::function<void()>;
  // The steps are kept as functions because each case gets a new board: they look up the board
  // when they run, not when the table is made.
  struct tCase {
    const char* what;
    tStep damage;
    tStep calibrate;
    i32 code;
    // In the tables below the first number is 39 for an input and 40 for an output, and the second
    // is the channel at fault.
    std::vector<tReportItem> items;
  };

  void expectFailures(const tModel& model, const char* file, const std::vector<tCase>& cases) {
    for (const tCase& test : cases) {
      SCOPED_TRACE(test.what);
      setUpBoard(model);
      test.damage();
      // Copied after the damage, which may itself rewrite the EEPROM, as stored() does.
      const nSim::tEEPROMImage before = board->getEEPROM();
      test.calibrate();
      // Sets the failure aside for the checks and lets the commit start from a clean status, so
      // that it is not held back just by the old error.
      const tStatus2 failure = std::exchange(status, {});
      // Asking to store it all the same changes nothing.
      commit();
      // What the additional commit reports does not matter here; the EEPROM comparison does.
      status.clear();

      EXPECT_EQ(board->getEEPROM(), before);
      // A wrong code ends the whole table, and does so before the failure's description is used.
      ASSERT_EQ(failure.getCode(), test.code) << failure.toString();
      EXPECT_EQ(failure.getDescription()->file, file);
      EXPECT_EQ(failure.getDescription()->items, test.items);
    }
  }

  tStep input(u32 channel, nSim::tPathError error) {
    return [=, this] { board->setInputError(channel, error); };
  }
  tStep output(u32 channel, nSim::tPathError error) {
    return [=, this] { larx().setOutputError(channel, error); };
  }
  tStep reference(u32 channel, f64 volts) {
    return [=, this] { board->setReferenceVolts(channel, volts); };
  }
  tStep stored(u32 address, f64 volts) {
    return [=, this] {
      nSim::tEEPROMImage image = board->getEEPROM();
      image.putFloat(address, volts);
      // Without this the image would be refused for its checksum and not for the value under test.
      // The reset then makes a new driver read it.
      image.mendChecksum();
      board->setEEPROM(image);
      reset();
    };
  }

  // Commits even if the adjustment has failed, so the cases also show that a failed session stores
  // nothing.
  tStep externally(tStep adjustment) {
    return [=, this] {
      open();
      adjustment();
      commit();
    };
  }
  tStep againstVolts(f64 volts) {
    return externally([=, this] { adjustAI(volts); });
  }
  tStep againstHertz(f64 hertz) {
    return externally([=, this] { adjustTimebase(hertz); });
  }

  const tStep nothing = [] {};
  const tStep itself = [this] { manager->selfCalibrate(status); };
};

// A gain of -1, as from reversed leads, has to be reported as a gain error. Unsuitable external
// volts and a board reference that is too far off share the code -200153.
TEST_F(tBrokenBoard, QenxLimits) {
  expectFailures(nSim::kPCIQenB, "tQenxCalibrator",
                 {
                     {"offset", input(3, {1, 0.012}), itself, -200717, {{39, 3.0}}},
                     {"an offset that wraps when multiplied", input(1, {1, 4}), itself, -200717, {{39, 1.0}}},
                     {"low gain", input(2, {0.64, 0}), itself, -200718, {{39, 2.0}}},
                     {"external offset", input(0, {1, -0.012}), againstVolts(5), -200717, {{39, 0.0}}},
                     {"reversed leads", input(1, {-1, 0}), againstVolts(5), -200718, {{39, 1.0}}},
                     {"too few volts", nothing, againstVolts(4.89), -200153, {}},
                     {"too many volts", nothing, againstVolts(9.11), -200153, {}},
                     {"the board's reference", reference(0, 5.06), againstVolts(9.1), -200153, {}},
                 });
}

TEST_F(tBrokenBoard, AQenxBoardThatDoesNotKnowItsReferenceTakesItForFiveVolts) {
  setUpBoard(nSim::kPCIQenB);
  // Exactly five volts, so that the value assumed in place of the missing one is true and the
  // usual tolerances apply.
  board->setReferenceVolts(0, 5);
  // stored() only returns the step; the second pair of parentheses runs it.
  stored(162, std::nan(""))();
  manager->selfCalibrate(status);
  expectAccurate("calibrated");
}

TEST_F(tBrokenBoard, LarxInputAndTimebaseLimits) {
  // At 0.3 ppm a step this would take some 667 steps down, and there are only 512 below the
  // middle.
  const tStep farCrystal = [this] { larx().setCrystalErrorPPM(200); };
  expectFailures(nSim::kPXILarB, "tLarxCalibrator",
                 {
                     {"offset", input(3, {1, 0.006}), itself, -200717, {{39, 3U}}},
                     {"high gain", input(2, {1.22, 0}), itself, -200718, {{39, 2U}}},
                     {"stored reference", stored(60, 4.95), itself, -200545, {}},
                     {"stored second reference", stored(504, std::nan("")), itself, -200545, {}},
                     {"external gain", input(1, {0.85, 0}), againstVolts(5), -200718, {{39, 1U}}},
                     {"too many volts", nothing, againstVolts(9.11), -200153, {}},
                     {"the board's second reference", reference(2, 4.94), againstVolts(4.9), -200153, {}},
                     {"too low a tone", nothing, againstHertz(994.9), -200156, {}},
                     {"a crystal beyond the trim's reach", farCrystal, againstHertz(1000), -200508, {}},
                 });
}

// A crystal 30 ppm fast is set right 100 steps of 0.3 ppm below the middle trim, 512. Neither a tone outside the window
// nor one that the trim cannot reach may take the stored trim back to the middle.
TEST_F(tBrokenBoard, AFailedTimebaseRetryKeepsTheTrimOfTheGoodAdjustment) {
  setUpBoard(nSim::kPXILarB);
  larx().setCrystalErrorPPM(30);
  open();
  adjustTimebase(1000);
  ASSERT_TRUE(isClean(status));
  ASSERT_EQ(larx().getTrim(), 412);

  adjustTimebase(994.9);
  EXPECT_TRUE(takeCode(status, -200156));
  // The tone is twice what the driver is told, far more than the trim can make up. adjustTimebase
  // would have kept the two equal.
  board->connectTone(0, 5, 2000);
  OrvelVIBCalAdjustTimebase(manager, 1000, &status);
  EXPECT_TRUE(takeCode(status, -200508));
  // A success after the failures makes the commit worthwhile: it must store the good trim together
  // with the new input constants.
  adjustAI(5);
  commit();
  ASSERT_TRUE(isClean(status));

  // The trim is kept at two addresses and both must have it; the reset below shows only the one
  // that takes effect.
  for (const u32 trimAddress : {56, 268}) EXPECT_EQ(board->getEEPROM().get(trimAddress), 412) << trimAddress;
  reset();
  EXPECT_EQ(larx().getTrim(), 412);
}

// A tone on either edge of the window is tried, and then reads outside it at the far end of the trim; one beyond the
// window is refused before the trim is touched.
TEST_F(tBrokenBoard, ATimebaseTargetMayLieOnTheEdgesOfItsWindow) {
  setUpBoard(nSim::kPXILarB);
  const std::pair<f64, i32> cases[] = {{994.9, -200156}, {1005.1, -200156}, {995, -200508}, {1005, -200508}};
  for (const auto& [hertz, code] : cases) {
    // Read again for each target, since an earlier one may have moved it.
    const u32 trim = larx().getTrim();
    open();
    adjustTimebase(hertz);
    EXPECT_TRUE(takeCode(status, code)) << hertz;
    // Targets on the edges are tried out on the trim, so nothing is claimed about it for them.
    if (code == -200156) {
      EXPECT_EQ(larx().getTrim(), trim) << hertz;
    }
    cancel();
    EXPECT_TRUE(isClean(status));
  }
}

TEST_F(tBrokenBoard, AReadingOfNothingIsNeverTakenForAResult) {
  constexpr u32 kRange = 2, kGainAddress = 72;
  setUpBoard(nSim::kPXILarB);
  // Resets the board and replaces device, so it has to run before the runtime manager is built.
  stored(kGainAddress, 0)();
  tAIRuntimeManagerLarx runtime("", device->getGUID(), &capsOf(*board), false, status);
  runtime.prepare(status);
  tCalibrationLibLarx lib(&runtime, status);
  lib.setSampleRate(204800);
  std::vector<f64> work(256);

  lib.computeOffsetCorrection(0, kRange, status);
  EXPECT_TRUE(takeCode(status, -223001)) << "no buffer yet";
  lib.setSampleCount(work.size(), status);
  // With the gain stored as 0 there is no reading to compute a correction from, so an error has to
  // come back.
  lib.computeGainCorrection(0, 0x400000, runtime.kOnCalibrationSource, kRange, 0x800000, status);
  EXPECT_TRUE(takeCode(status, -223050));
  // Zero repetitions leave no estimate to take a median of, and three leave none that is usable.
  // Both must answer 0 together with the error.
  for (const u32 repetitions : {0, 3}) {
    EXPECT_EQ(lib.measureTimebase(0, kRange, repetitions, work, status), 0);
    EXPECT_TRUE(takeCode(status, -200723));
  }
}

// An offset of 0.15 V and a gain 6 % off have to fail in the self-calibration and against a
// voltmeter alike, each time naming the damaged output.
TEST_F(tBrokenBoard, LarxOutputLimits) {
  const tStep withAVoltmeter = externally([this] { adjustAO(); });
  // Equal levels give two identical points and so no slope. This is reported with the offset's
  // code, for the first output.
  const tStep withOnePoint = externally([this] { adjustAO(0.5, 0.5); });
  expectFailures(nSim::kPXILarA, "tLarxCalibrator",
                 {
                     {"offset", output(1, {1, 0.15}), itself, -200719, {{40, 1U}}},
                     {"gain", output(1, {1.06, 0}), itself, -200720, {{40, 1.0}}},
                     {"external offset", output(1, {1, -0.15}), withAVoltmeter, -200719, {{40, 1.0}}},
                     {"external gain", output(0, {0.94, 0}), withAVoltmeter, -200720, {{40, 0.0}}},
                     {"no slope at all", nothing, withOnePoint, -200719, {{40, 0.0}}},
                 });
}

}  // namespace
}  // namespace nKTVIBR100
