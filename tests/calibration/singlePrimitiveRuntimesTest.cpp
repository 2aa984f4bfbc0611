/*
 * Drives the EEPROM and FPGA managers directly against simulated boards, without the calibration
 * manager above them. A manager is built closed from a device's GUID and has to be opened before
 * its calls reach the board. Errors gather in the fixture's status, and a test takes each expected
 * one out before it goes on, because a held error stops later calls, even a close.
 */
#include "calibration/larx/tEEPROMLarxRuntimeManager.h"
#include "calibration/larx/tFPGAUpdatorLarxRuntimeManager.h"
#include "calibration/qenx/tEEPROMQenxRuntimeManager.h"
#include "calibration/qenx/tFPGAUpdatorQenxRuntimeManager.h"
#include "tests/support/tDeviceTest.h"

namespace nKTVIBR100 {
namespace {

// The order of the members matters: the board is plugged in, then installed, and only then is
// there a GUID for the manager.
struct QenxManagers : tDeviceTest {
  nSim::tBoard& board = plugInQenx();
  tInstalledDevice& device = install(board);
  tEEPROMQenxRuntimeManager eeprom{{}, device.getGUID(), status};
};

// An EEPROM manager and an updater can be open on one device together, unlike two EEPROM managers.
struct LarxManagers : tDeviceTest {
  nSim::tLarxBoard& board = plugInLarx();
  const tGUID device = install(board).getGUID();
  tEEPROMLarxRuntimeManager eeprom{{}, device, status};
  tFPGAUpdatorLarxRuntimeManager updator{{}, device, status};
};

TEST_F(QenxManagers, OnlyAnOpenManagerSendsAndItHoldsThePrimitiveAlone) {
  eeprom.close(status);
  EXPECT_EQ(eeprom.readU8(5, status), 0);
  EXPECT_TRUE(takeCode(status, -223005));
  eeprom.upgradeFormat(status);
  EXPECT_TRUE(takeCode(status, -223005));

  eeprom.open(status);
  // Opens are not counted: after this second one a single successful close still frees the EEPROM
  // for the other manager.
  eeprom.open(status);
  EXPECT_EQ(eeprom.readU8(5, status), 4);
  tEEPROMQenxRuntimeManager other({}, device.getGUID(), status);
  // The first manager still holds the EEPROM, so this open fails and leaves its error in the
  // status for the close below to meet.
  other.open(status);
  EXPECT_FALSE(other.isOpen());
  eeprom.close(status);
  EXPECT_TRUE(eeprom.isOpen()) << "a close after an error does nothing";
  EXPECT_TRUE(takeCode(status, -200324));

  eeprom.close(status);
  other.open(status);
  EXPECT_TRUE(isClean(status));
  eeprom.writeEnable(status);
  EXPECT_TRUE(takeCode(status, -223005));
}

TEST_F(QenxManagers, AManagerOutlivesAReset) {
  eeprom.open(status);
  send(device, kDriverControlReset);
  EXPECT_EQ(eeprom.readU8(5, status), 0);
  EXPECT_TRUE(takeCode(status, -88709));
  // This close reports the reset too, yet the manager can be opened again afterwards.
  eeprom.close(status);
  EXPECT_TRUE(takeCode(status, -88709));
  eeprom.open(status);
  EXPECT_EQ(eeprom.readU8(5, status), 4);
}

TEST_F(QenxManagers, AFailedAllocationIsReportedAndLeavesTheEEPROMFree) {
  // Round n makes the nth heap request fail, so each allocation of the sequence fails once. If the
  // sequence needs 12 requests, round 13 is the first to get through, and it ends the loop.
  for (u64 n = 1;; ++n) {
    const u64 before = tHeapMonitor::getRequestCount();
    tHeapMonitor::failRequest(n);
    // The last byte changes with the round, so bytes left by the round before can't pass for
    // these.
    const std::array<u8, 3> written{1, 2, static_cast<u8>(n)};
    std::array<u8, 3> read{};
    {
      // The manager dies inside this block, so its destructor runs while the failure is still
      // armed, and the next round finds the EEPROM free.
      tEEPROMQenxRuntimeManager manager({}, device.getGUID(), status);
      manager.open(status);
      manager.writeBlock(150, written, status);
      manager.readBlock(150, read, status);
    }
    tHeapMonitor::failRequest(0);
    if (tHeapMonitor::getRequestCount() - before < n) {
      EXPECT_EQ(read, written);
      break;
    }
    ASSERT_TRUE(takeCode(status, -50352)) << "allocation " << n;
  }
  EXPECT_TRUE(isClean(status));
}

TEST_F(QenxManagers, TheUpgradeNeedsAnOldFormatAndTwoPlausibleDates) {
  // Day in the lowest byte, month in the next, year in the upper half: 15 June 2003 is 0x07D3060F.
  const auto date = [](u32 day, u32 month, u32 year) { return day | month << 8 | year << 16; };
  const u32 good = date(15, 6, 2003);
  // Days 0 to 31, months 0 to 12 and years 2000 to 2050 pass, and the refused rows step just over
  // a limit or already have format 4.
  const struct {
    u8 format;
    u32 firstDate, secondDate;
    bool isUpgraded;
  } rows[] = {{3, good, good, true},
              {3, date(0, 0, 2000), date(31, 12, 2050), true},
              {4, good, good, false},
              {3, date(32, 6, 2003), good, false},
              {3, date(15, 6, 1999), good, false},
              {3, good, date(15, 13, 2003), false},
              {3, good, date(15, 6, 2051), false}};
  eeprom.open(status);
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "row " << &row - rows);
    // The filler makes a stray write show up in the comparison of whole images.
    nSim::tEEPROMImage image{std::vector<u8>(256, 0x5A)};
    image.bytes[5] = row.format;
    image.put(32, row.firstDate);
    image.put(140, row.secondDate);
    image.mendChecksum();
    board.setEEPROM(image);
    eeprom.upgradeFormat(status);

    if (row.isUpgraded) {
      for (const u32 stamp : {118, 230}) {
        image.fill(stamp, 3, 0);
        // 2082844800 in decimal, the seconds from 1904 to 1970, so both dates become the start of
        // 1970.
        image.put(stamp, 0x7C25B080);
      }
      image.putText(130, "ZV");
      image.putText(246, "KZRW");
      image.bytes[5] = 4;
      image.mendChecksum();
    }
    // A refused upgrade leaves the image untouched and raises no error.
    EXPECT_EQ(board.getEEPROM(), image);
    EXPECT_TRUE(isClean(status));
  }
}

TEST_F(QenxManagers, TheUpdaterGoesBackToTheNeutralPair) {
  tFPGAUpdatorQenxRuntimeManager updator({}, device.getGUID(), status);
  updator.open(status);
  // Values unlike the neutral ones go in first, so that the command has something to undo.
  updator.writeGain(7, 1, status);
  updator.writeOffset(7, 2, status);
  updator.sendCommand260(status);
  EXPECT_EQ(updator.readGain(7, status), 0x800000);
  EXPECT_EQ(updator.readOffset(7, status), 0);
  EXPECT_TRUE(isClean(status));
}

TEST_F(LarxManagers, ATrimIsTriedInTheShadowAndThenStoredOrForgotten) {
  eeprom.open(status);
  updator.open(status);
  // Not forced, the write stays in the shadow: the board takes 600 from there, while a forced read
  // still finds 512 on the chip.
  eeprom.writeBlock(56, toLittleEndian(u32{600}), kNotForced, status);
  updator.reloadConstants(status);
  EXPECT_EQ(board.getTrim(), 600);
  EXPECT_EQ(eeprom.readU32(56, kForced, status), 512);

  // The working area starts at 44 and its external twin at 256, so offset 12 takes the shadow word
  // at 56 to 268 on the chip. The chip's own word at 56 stays 512, which is what the reload brings
  // back.
  eeprom.commitShadowRegion(256, 12, 4, status);
  EXPECT_EQ(board.getEEPROM().get(268), 600);
  eeprom.reloadShadow(status);
  EXPECT_EQ(eeprom.readU32(56, kNotForced, status), 512);

  updator.writeTimebaseTrim(77, status);
  EXPECT_EQ(board.getTrim(), 77);
  EXPECT_TRUE(isClean(status));
}

TEST_F(LarxManagers, TheTemperatureComesInDegrees) {
  EXPECT_EQ(updator.readTemperature(status), 0);
  EXPECT_TRUE(takeCode(status, -223005));
  updator.open(status);
  // Both values are exact in binary, so they can be compared for equality, and the second one
  // tests the sign.
  for (const f32 celsius : {25.5F, -1.25F}) {
    board.setTemperature(celsius);
    EXPECT_EQ(updator.readTemperature(status), celsius);
  }
  EXPECT_TRUE(isClean(status));
}

}  // namespace

}  // namespace nKTVIBR100
