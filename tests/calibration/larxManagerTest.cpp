/*
 * Drives a Larx calibration manager on a simulated board and compares the EEPROM with an expected
 * image built up step by step. An external calibration is opened, adjusted through the calls for
 * AI, AO and timebase, and closed with a commit or a cancel; the tests then look at the stored
 * image, the words in force or the order of the writes. The working area starts at 44 and the
 * external one at 256, so a field in one lies 212 bytes from its twin in the other.
 */
#include <bit>

#include "calibration/larx/calibrationTemperature.h"
#include "tests/calibration/tManagerTest.h"

namespace nKTVIBR100 {
namespace {

using tReport = std::vector<nKTZEK100::tReportItem>;

class tLarxManagerTest : public tManagerTest {
 protected:
  static constexpr u32 kTrim = 56;
  static constexpr u32 kAOConstants = 160;

  void adjustTimebase() {
    // The tone has the very frequency that the call is told, so an error in the reading comes from
    // the board's own clock.
    board->connectTone(0, 5, 1000);
    OrvelVIBCalAdjustTimebase(manager, 1000, &status);
  }

  testing::AssertionResult takeReport(i32 code, const tReport& report) {
    // The items have to be compared before takeCode, which leaves the status ready for the next
    // call.
    const auto* description = status.getDescription();
    if (description == nullptr || description->items != report) return testing::AssertionFailure() << "other values";
    return takeCode(status, code);
  }
};

TEST_F(tLarxManagerTest, AnAICommitFillsBothAreasAndBothReferences) {
  start(nSim::kPXILarB);
  larx().setTemperature(-12.375);
  // Taken before the edit, so the commit itself has to put back byte 3 and the text at 22.
  tImage expected = board->getEEPROM();
  editEEPROM([](tImage& image) {
    image.put(3, 0, 1);
    image.putText(22, "old");
    for (const u32 reference : {60, 272, 504}) image.put(reference, 0);
  });
  open();
  adjustAI(9);
  close(kCommit);
  ASSERT_TRUE(isClean(status));

  const tImage stored = board->getEEPROM();
  EXPECT_NEAR(std::bit_cast<f32>(stored.get(60)), board->getReferenceVolts(0), 1e-4);
  EXPECT_NEAR(std::bit_cast<f32>(stored.get(504)), board->getReferenceVolts(2), 1e-4);
  EXPECT_NE(stored.get(64 + 3 * 48), kUnityGain);
  const u64 date = secondsOf(manager->getLastCalibrationDateAndTime(kExternal, status));
  EXPECT_NEAR(date, secondsOf(tOSKSysInfo::getTime()), 6);
  expected.put(504, stored.get(504));
  for (const u32 area : {44, 256}) {
    putTimeStamp(expected, area, date);
    expected.put(area + 8, 0x01123750);
    // Both areas are compared with the stored working one, so the external reference and its 192
    // bytes of constants must be an exact copy.
    copy(stored, 60, expected, area + 16, 4 + 192);
  }
  EXPECT_TRUE(holds(expected));
  EXPECT_DOUBLE_EQ(manager->getLastCalibrationTemperature(kExternal, status), -12.375);
}

TEST_F(tLarxManagerTest, AOAndTimebaseReachBothAreasAlsoAfterAQueryOfTheExternalOne) {
  start(nSim::kPXILarA);
  larx().setTemperature(25.5);
  larx().setCrystalErrorPPM(30);  // 100 steps of the trim
  tImage expected = board->getEEPROM();
  open();
  manager->getLastCalibrationDateAndTime(kExternal, status);
  adjustTimebase();
  // Pair 4, for example, is channel 1 at -20 dB with a ratio of 1.004. Its constant is 8388608 /
  // 1.004, rounded to 8355187, at address 160 + 24 + 4 = 188.
  for (u32 pair = 0; pair < 6; ++pair) {
    manager->getLastCalibrationTemperature(kExternal, status);
    adjustAO(pair / 3, -40 + 20.0 * (pair % 3), 1 + 0.001 * pair);
  }
  EXPECT_TRUE(holds(expected));
  close(kCommit);
  ASSERT_TRUE(isClean(status));

  const tImage stored = board->getEEPROM();
  EXPECT_NEAR(stored.get(kTrim), 412, 3);
  for (const u32 area : {44, 256}) {
    putTimeStamp(expected, area, timeStampAt(stored, 44));
    expected.put(area + 8, 0x00255000);
    expected.put(area + 12, stored.get(kTrim));
    for (u32 pair = 0; pair < 6; ++pair) {
      expected.put(area + 116 + 24 * (pair / 3) + 4 * (pair % 3), std::lround(kUnityGain / (1 + 0.001 * pair)));
    }
  }
  EXPECT_TRUE(holds(expected));
  reset();
  EXPECT_EQ(larx().getTrim(), stored.get(kTrim));
}

TEST_F(tLarxManagerTest, SelfCalibrationDoesNotStoreWhatACancelledCalibrationLeftInTheShadow) {
  start(nSim::kPXILarB);
  larx().setCrystalErrorPPM(30);
  const u32 trim = board->getEEPROM().get(kTrim);
  open();
  adjustTimebase();
  close(kCancel);
  // The cancelled trim is still in force here, and the self-calibration below must not pick it up.
  EXPECT_NE(wordInForce(kTrim), trim);
  manager->selfCalibrate(status);
  renewManager();
  EXPECT_TRUE(isClean(status));
  EXPECT_EQ(board->getEEPROM().get(kTrim), trim);
  EXPECT_EQ(larx().getTrim(), trim);
}

TEST_F(tLarxManagerTest, EachSelfCalibrationStepEndsWithAFurtherReadingOfTheLastChannel) {
  start(nSim::kPXILarB);
  u32 acquisitions = 0;
  board->watchBus([&](const nSim::tAccess& access) {
    const bool isStart = access.isWrite && access.target == nSim::tAccess::kTimingRegister &&
                         access.index == nSim::kAIDirectCommand && (access.value & 1) != 0;
    if (isStart) ++acquisitions;
  });
  manager->selfCalibrate(status);
  // The watcher holds a reference to a local, so it is taken off before the test ends.
  board->watchBus(nullptr);
  EXPECT_TRUE(isClean(status));
  // Two passes over six offset steps and two gain steps, each reading the four inputs and then the last once more; the
  // board takes the last input's new constant only with that reading.
  EXPECT_EQ(acquisitions, 2 * (6 + 2) * (4 + 1));
}

TEST_F(tLarxManagerTest, ACommitNeedsTheLatestTryOfEveryAOPairToHaveSucceeded) {
  start(nSim::kPXILarA);
  open();
  adjustAllAO();
  close(kCommit);
  const tImage good = board->getEEPROM();

  // The pairs of the last calibration do not count.
  open();
  adjustAO(0, 0);
  // A refused close leaves the calibration open, so the adjustments below go on without another
  // open.
  for (const auto action : {kCommit, kCancel}) {
    close(action);
    EXPECT_TRUE(takeCode(status, -200443));
  }

  adjustAllAO();
  adjustAO(1, -20, 1.2);
  EXPECT_TRUE(takeCode(status, -200720));
  // Success on another pair does not make up for the failed one, nor does the earlier success of
  // channel 1 at -20 dB.
  adjustAO(0, 0);
  close(kCommit);
  EXPECT_TRUE(takeCode(status, -200443));
  EXPECT_TRUE(holds(good));

  adjustAO(1, -20, 1.02);
  close(kCommit);
  EXPECT_TRUE(isClean(status));
  EXPECT_EQ(board->getEEPROM().get(kAOConstants + 24 + 4), 8224125U);  // 2^23 / 1.02
}

TEST_F(tLarxManagerTest, ACancelNeedsEveryAOPairOnlyToHaveBeenTried) {
  start(nSim::kPXILarA);
  const tImage before = board->getEEPROM();
  open();
  for (u32 pair = 0; pair < 6; ++pair) {
    // Levels of 11 are refused, yet the attempt is enough for a cancel. The six rounds cover two
    // channels at 0, -20 and -40 dB.
    OrvelVIBCalAdjustAO(manager, pair % 2, -11, -11, 11, 11, -20.0 * (pair / 2), &status);
    EXPECT_TRUE(takeCode(status, -200750));
  }
  close(kCancel);
  EXPECT_TRUE(isClean(status));
  EXPECT_TRUE(holds(before));
}

TEST_F(tLarxManagerTest, TheOutputsStayNeutralWhileTheCallerMayBeMeasuringThem) {
  start(nSim::kPXILarA);
  editEEPROM([](tImage& image) {
    image.put(kAOConstants, 0x810000);
    image.put(kAOConstants + 212, 0x820000);
  });
  open();
  manager->restoreLastExternalCalibrationConstants(status);
  close(kCancel);
  // The restore has changed the working area, but the outputs take the restored constant only once
  // the manager is renewed.
  EXPECT_EQ(wordInForce(kAOConstants), kUnityGain);
  renewManager();
  EXPECT_EQ(wordInForce(kAOConstants), 0x820000U);
  EXPECT_TRUE(isClean(status));
}

TEST_F(tLarxManagerTest, BadAOArgumentsAreReportedWithTheirValues) {
  start(nSim::kPXILarA);
  open();
  adjustAO(2, 0);
  EXPECT_TRUE(takeCode(status, -200087));
  adjustAO(0, -10);
  EXPECT_TRUE(takeReport(-200749, {{204, -10.0}, {197, 0.0}, {197, -20.0}, {197, -40.0}}));
  adjustAO(0, NAN);
  // Only the code is checked, as a NaN among the reported values would not equal itself.
  EXPECT_TRUE(takeCode(status, -200749));

  const auto tryLevels = [&](f64 low, f64 high, f64 decibels) {
    OrvelVIBCalAdjustAO(manager, 0, low, low, high, high, decibels, &status);
  };
  tryLevels(-10.5, 11, 0);
  EXPECT_TRUE(takeReport(-200750, {{235, 0.0}, {61, -10.5}, {236, -10.0}, {236, 10.0}}));
  // At -20.7 the limits are those of the -20 step, a tenth of the 10 allowed at 0 dB, while the
  // report repeats the value given. The level named is the one beyond its limit, since -1 just
  // fits.
  tryLevels(-1, 1.5, -20.7);
  EXPECT_TRUE(takeReport(-200750, {{235, -20.7}, {61, 1.5}, {236, -1.0}, {236, 1.0}}));
  tryLevels(NAN, 1, 0);
  EXPECT_TRUE(takeCode(status, -200750));
  tryLevels(-10, 10, 0);
  EXPECT_TRUE(isClean(status));
}

TEST_F(tLarxManagerTest, ABoardThatIsTooColdStoresNothing) {
  start(nSim::kPXILarA);
  const tImage before = board->getEEPROM();
  larx().setTemperature(-21);
  open();
  adjustAllAO();
  close(kCommit);
  EXPECT_TRUE(takeCode(status, -200113));
  EXPECT_TRUE(holds(before));
}

// A region reaches area 1 before area 0, and the checksum comes last, so that a write cut short shows.
TEST_F(tLarxManagerTest, EachChangeReachesTheChipInItsOrderWithTheChecksumLast) {
  start(nSim::kPXILarA);
  larx().setCrystalErrorPPM(30);
  const tWrites inBothAreas = {{276, 96}, {64, 96}, {272, 4}, {60, 4}, {372, 48}, {160, 48}, {268, 4}, {56, 4},
                               {256, 8},  {44, 8},  {264, 4}, {52, 4}, {22, 10},  {3, 1},    {0, 2}};

  // A self-calibration writes the working area as one run from 44 to 255 and then the checksum.
  EXPECT_EQ(writesOf([&] { manager->selfCalibrate(status); }), inPages({{44, 212}, {0, 2}}));
  open();
  adjustTimebase();
  adjustAllAO();
  adjustAI(9);
  EXPECT_EQ(writesOf([&] { close(kCommit); }), inPages(inBothAreas));
  // Bytes 60 to 63, the reference, are left out of a restore.
  EXPECT_EQ(writesOf([&] { manager->restoreLastExternalCalibrationConstants(status); }),
            inPages({{44, 8}, {52, 4}, {56, 4}, {64, 192}, {0, 2}}));
  EXPECT_EQ(writesOf([&] { manager->changeExtCalPassword(u"ZV", u"new", status); }), inPages({{12, 10}, {0, 2}}));
  EXPECT_EQ(writesOf([&] { manager->setUserDefinedInfo(u"lab", status); }), inPages({{32, 10}, {0, 2}}));
  EXPECT_TRUE(isClean(status));
}

TEST_F(tLarxManagerTest, AnswersWhateverDateAndTemperatureAnAreaHolds) {
  start(nSim::kPXILarA);
  editEEPROM([](tImage& image) {
    putTimeStamp(image, 44, 0x1'0000'0002);
    image.put(52, 0x00255000);
    image.put(264, 0xFFFFFFFF);
  });
  EXPECT_EQ(secondsOf(manager->getLastCalibrationDateAndTime(kSelf, status)), 0x1'0000'0002U);
  // 2 is neither of the two areas; the answer is a time of 0 without an error.
  EXPECT_EQ(secondsOf(manager->getLastCalibrationDateAndTime(static_cast<nKTCAL100::tCalibrationArea>(2), status)), 0U);
  EXPECT_DOUBLE_EQ(manager->getLastCalibrationTemperature(kSelf, status), 25.5);
  // Each hex digit counts by its place even above 9: six digits of 15 give 15 * 11.1111 =
  // 166.6665, and the sign byte makes it negative.
  EXPECT_DOUBLE_EQ(manager->getLastCalibrationTemperature(kExternal, status), -166.6665);
  EXPECT_TRUE(isClean(status));
}

TEST(tCalibrationTemperatureTest, IsSixRoundedDigitsThatNeverSpillIntoTheSign) {
  // The top byte is the sign, and six decimal digits follow, four of them after the point. What
  // would round to 100 or more is held at 99.9999, because a seventh digit would run into the
  // sign. From -20 to 125 there is no error; outside that range the code is still produced.
  const struct {
    f32 degrees;
    u32 code;
    i32 error = 0;
  } cases[] = {{0, 0},
               {25.5, 0x00255000},
               {-12.34F, 0x01123400},
               // As a float, 0.7 lies just under 7000 units; a 32nd of a degree is 312.5 units, rounded away from zero.
               {0.7F, 0x00007000},
               {-0.03125F, 0x01000313},
               {-20, 0x01200000},
               {99.99997F, 0x00999999},
               {100, 0x00999999},
               {125, 0x00999999},
               {-20.01F, 0x01200100, -200113},
               {125.1F, 0x00999999, -200113}};
  for (const auto& each : cases) {
    tStatus2 status;
    EXPECT_EQ(encodeCalibrationTemperature(each.degrees, status), each.code) << each.degrees;
    EXPECT_EQ(status.getCode(), each.error) << each.degrees;
  }
}

}  // namespace
}  // namespace nKTVIBR100
