/*
 * Calibrates a simulated four-channel board and checks the outcome in the EEPROM, in the gain and
 * offset words in force and in the writes that reach the chip. The base class plugs in the board,
 * acquires the manager and keeps the status, from which takeCode takes an expected error so that
 * later calls can work again. Tests of stored data copy the image first and compare the chip with
 * it after the work.
 */
#include <bit>
#include <ctime>

#include "tests/calibration/tManagerTest.h"

namespace nKTVIBR100 {
namespace {

class tQenxManagerTest : public tManagerTest {
 protected:
  // A failed assertion in start is fatal, so no test body runs with a null manager.
  void SetUp() override { start(nSim::kPCIQenB); }
};

TEST_F(tQenxManagerTest, ACommitFillsBothAreasAndTheHeader) {
  // Copied before the fields below are spoilt, so the commit has to bring them back to these
  // values.
  tImage expected = board->getEEPROM();
  editEEPROM([](tImage& image) {
    for (const u32 address : {11, 23, 162}) image.put(address, 0, address == 162 ? 4 : 2);
    for (const u32 temperature : {126, 238}) image.put(temperature, 25);
    image.putText(246, "old");
  });
  open();
  adjustAI(9);
  close(kCommit);
  ASSERT_TRUE(isClean(status));

  // The date and the reference are not known exactly in advance, so each is checked within a
  // tolerance and then entered in the expected image.
  const u64 date = secondsOf(manager->getLastCalibrationDateAndTime(kExternal, status));
  EXPECT_NEAR(date, secondsOf(tOSKSysInfo::getTime()), 3);
  const u32 reference = board->getEEPROM().get(162);
  EXPECT_NEAR(std::bit_cast<f32>(reference), board->getReferenceVolts(), 1e-4);
  expected.put(162, reference);
  for (const u32 area : {0, 112}) {
    putTimeStamp(expected, 118 + area, date);
    for (u16 channel = 0; channel < 4; ++channel) {
      expected.put(54 + area + 4 * channel, readGain("Dev1", channel));
      expected.put(86 + area + 4 * channel, readOffset("Dev1", channel));
    }
  }
  EXPECT_TRUE(holds(expected));

  // After a reset the board runs on stored words again. The gain of channel 3 lies at 54 + 4 * 3 =
  // 66.
  reset();
  EXPECT_NE(readGain("Dev1", 3), kUnityGain);
  EXPECT_EQ(readGain("Dev1", 3), expected.get(66));
  EXPECT_TRUE(isClean(status));
}

TEST_F(tQenxManagerTest, ACommitThatFindsTheReferenceAdriftStoresNothing) {
  const tImage before = board->getEEPROM();
  open();
  adjustAI();
  // The reference moves after the adjustment, so the close itself has to notice it.
  board->setReferenceVolts(0, 5.2);
  close(kCommit);
  EXPECT_TRUE(takeCode(status, -200153));
  EXPECT_TRUE(holds(before));
}

TEST_F(tQenxManagerTest, AChannelBeyondItsLimitsStopsTheCalibrationWithTheChannelsBeforeItInForce) {
  const tImage before = board->getEEPROM();
  board->setInputError(2, {.offsetVolts = 0.012});
  manager->selfCalibrate(status);
  EXPECT_TRUE(takeCode(status, -200717));
  EXPECT_TRUE(holds(before));
  for (u16 channel = 0; channel < 4; ++channel) {
    // Channels are taken in ascending order: 0 and 1 already have new words, while 2 and 3 stand
    // at unity gain and zero offset.
    const bool isCalibrated = channel < 2;
    EXPECT_EQ(readGain("Dev1", channel) != kUnityGain, isCalibrated) << channel;
    EXPECT_EQ(readOffset("Dev1", channel) != 0, isCalibrated) << channel;
  }

  // Until the manager ends, when the board goes back to its stored words.
  renewManager();
  for (u16 channel = 0; channel < 2; ++channel) {
    EXPECT_EQ(readGain("Dev1", channel), before.get(54 + 4 * channel));
    EXPECT_EQ(readOffset("Dev1", channel), before.get(86 + 4 * channel));
  }
  EXPECT_TRUE(isClean(status));
}

// Area 1 is complete before the header says so, and the checksum comes last, so that a write cut short shows.
TEST_F(tQenxManagerTest, EachChangeReachesTheChipInItsOrderWithTheChecksumLast) {
  const auto join = [](std::initializer_list<tWrites> parts) {
    tWrites all;
    for (const tWrites& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
  };
  const auto area = [](u32 toExternal) {
    // At a page end inPages splits a field: the four bytes at 126 go out as two at 126 and two at
    // 128.
    tWrites writes{{118 + toExternal, 8}, {126 + toExternal, 4}};
    for (u32 channel = 0; channel < 4; ++channel) {
      writes.insert(writes.end(), {{54 + toExternal + 4 * channel, 4}, {86 + toExternal + 4 * channel, 4}});
    }
    return writes;
  };
  const tWrites checksum{{0, 2}};

  EXPECT_EQ(writesOf([&] { manager->selfCalibrate(status); }), inPages(join({area(0), checksum})));
  open();
  adjustAI(9);
  EXPECT_EQ(writesOf([&] { close(kCommit); }),
            inPages(join({{{162, 4}}, area(0), area(112), {{246, 10}, {11, 2}, {23, 2}, {5, 1}}, checksum})));
  // The restore copies the constants as one block of 64 bytes, which the pages cut into 10, 16,
  // 16, 16 and 6.
  EXPECT_EQ(writesOf([&] { manager->restoreLastExternalCalibrationConstants(status); }),
            inPages({{118, 8}, {126, 4}, {54, 64}, {0, 2}}));
  EXPECT_EQ(writesOf([&] { manager->changeExtCalPassword(u"ZV", u"new", status); }), inPages({{130, 10}, {0, 2}}));
  EXPECT_EQ(writesOf([&] { manager->setUserDefinedInfo(u"lab", status); }), inPages({{38, 10}, {0, 2}}));
  EXPECT_TRUE(isClean(status));
}

TEST_F(tQenxManagerTest, ADateOutsideTheCenturyFrom2004IsAnsweredWithAnError) {
  std::tm newYear{};
  newYear.tm_year = 104;
  newYear.tm_mday = 1;
  const u64 first = kSecondsFrom1904To1970 + std::mktime(&newYear);
  // Leap days are not added to the 36500, so the last valid date falls in December 2103.
  const u64 last = first + u64{36500} * 86400;
  const std::pair<u64, bool> cases[] = {{0, false},   {first - 1, false}, {first, true},
                                        {last, true}, {last + 1, false},  {~u64{0}, false}};
  for (const auto& [date, isValid] : cases) {
    for (const auto area : {kSelf, kExternal}) {
      editEEPROM([&, date = date](tImage& image) {
        // The other area gets a valid date, so an error can come only from the area that is asked
        // for. The date is returned even when it is refused.
        putTimeStamp(image, 118, area == kSelf ? date : first + 5);
        putTimeStamp(image, 230, area == kSelf ? first + 5 : date);
      });
      EXPECT_EQ(secondsOf(manager->getLastCalibrationDateAndTime(area, status)), date);
      EXPECT_TRUE(takeCode(status, isValid ? 0 : area == kSelf ? -200541 : -200543)) << date;
    }
  }
}

TEST_F(tQenxManagerTest, HasNoTemperature) {
  EXPECT_EQ(manager->getLastCalibrationTemperature(kSelf, status), 0);
  EXPECT_TRUE(takeCode(status, -200338));
}

}  // namespace
}  // namespace nKTVIBR100
