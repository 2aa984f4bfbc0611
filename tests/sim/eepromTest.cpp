/*
 * Clocks serial instructions into a board's simulated EEPROM one bit at a time, by way of board
 * registers, and checks what the chip stores, refuses and reports. The tests speak in whole bytes
 * through the fixture's transfer; below it, private helpers map chip select, clock and data to the
 * registers of either family. Each test runs once on a Qenx model and once on a Larx model.
 */
#include <gmock/gmock.h>

#include <bit>

#include "platform/os/tClock.h"
#include "tests/support/tBoardTest.h"

namespace nSim {
namespace {

using testing::ElementsAre;
using tBytes = std::vector<u8>;

constexpr u8 kWriteStatus = 1, kWrite = 2, kRead = 3, kReadStatus = 5, kWriteEnable = 6;

class tEEPROMChipTest : public nKTVIBR100::tBoardTest, public testing::WithParamInterface<tModel> {
 protected:
  tBytes transfer(const tBytes& out, u32 countIn = 0) {
    select(1);
    for (const u8 byte : out) {
      // Highest bit first. The data is set up while the clock is low and held through the rise, so
      // 2 goes out as 0, 0, 0, 0, 0, 0, 1, 0.
      for (int position = 7; position >= 0; --position) {
        drive(0, byte >> position & 1);
        drive(1, byte >> position & 1);
      }
    }
    tBytes in(countIn);
    for (u32 i = 0; i < 8 * countIn; ++i) {
      // The last bit sent left the clock high, so in the first round this makes no edge; the fall
      // that follows brings out the first bit.
      drive(1, 0);
      drive(0, 0);
      in[i / 8] = in[i / 8] << 1 | sense();
    }
    drive(0, 0);
    select(0);
    return in;
  }

  void writeAndWait(const tBytes& out) {
    transfer(out);
    tClock::sleep(5'000'000);
  }

  void powerCycle() {
    board.powerCycle();
    if (!isQenx) static_cast<tLarxBoard&>(board).loadFPGA();
  }

  const bool isQenx = GetParam().family == tFamily::kQenx;
  tBoard& board = plugIn(GetParam());

 private:
  void writeWindow(u32 window, u32 value) {
    // Selects the window first: register 22 then stands for whatever window was named last.
    board.write(0, 18, 16, window);
    board.write(0, 22, 16, value);
  }
  void select(u32 level) { isQenx ? writeWindow(0x301, level) : board.write(0, 0x230, 32, level); }
  void drive(u32 clock, u32 data) {
    // The two families swap the bits: clock 1 with data 0 is written as 1 on Qenx and as 2 on
    // Larx.
    isQenx ? writeWindow(0x300, data << 1 | clock) : board.write(0, 0x178, 32, clock << 1 | data);
  }
  // On Qenx this reads the window selected last, so it must follow a drive, not a select.
  u32 sense() { return (isQenx ? board.read(0, 22, 16) >> 1 : board.read(0, 0x17C, 32)) & 1; }
};

TEST_P(tEEPROMChipTest, ANewBoardHoldsAValidImageWithItsOwnReference) {
  const tEEPROMImage image{transfer({kRead, 0}, isQenx ? 256 : 512)};
  EXPECT_EQ(image, board.getEEPROM());
  u32 sum = 0;
  // Starts at 2 because bytes 0 and 1 hold the sum itself.
  for (u32 address = 2; address < image.bytes.size(); ++address) sum += image.bytes[address];
  EXPECT_EQ(image.get(0, 2), sum);
  EXPECT_FLOAT_EQ(std::bit_cast<f32>(image.get(isQenx ? 162 : 60)), board.getReferenceVolts());
  if (!isQenx) {
    EXPECT_FLOAT_EQ(std::bit_cast<f32>(image.get(504)), board.getReferenceVolts(2));
    // 0x0B is a read with the ninth address bit set, so this starts at 256 + 20 = 276.
    EXPECT_THAT(transfer({0x0B, 20}, 4), ElementsAre(0, 0, 0x80, 0)) << "the first gain word of the external area";
  }
}

TEST_P(tEEPROMChipTest, AWriteNeedsAnEnableOfItsOwnAndWrapsInsideItsPage) {
  transfer({kWriteEnable});
  writeAndWait({kWrite, 46, 1, 2, 3});
  writeAndWait({kWrite, 33, 9});
  // Pages are 16 bytes: 46 and 47 take 1 and 2, and the 3 wraps to 32 and not to 48. The 9 for
  // address 33 came without a fresh enable and must not appear.
  EXPECT_THAT(transfer({kRead, 46}, 3), ElementsAre(1, 2, 0));
  EXPECT_THAT(transfer({kRead, 32}, 2), ElementsAre(3, 0));
}

TEST_P(tEEPROMChipTest, ProtectionBlocksWritesAndOutlastsAPowerCycle) {
  const tEEPROMImage before = board.getEEPROM();
  writeAndWait({kWriteStatus, 0xFC});
  powerCycle();
  EXPECT_THAT(transfer({kReadStatus}, 1), ElementsAre(0xFC));
  // Enabled, so that only the protection can refuse the write.
  transfer({kWriteEnable});
  writeAndWait({kWrite, 40, 1});
  EXPECT_EQ(board.getEEPROM(), before);
}

TEST_P(tEEPROMChipTest, AnInstructionDuringTheWriteCycleIsAViolation) {
  transfer({kWriteEnable});
  transfer({kWrite, 40, 1});
  // Stops 1,000 short of the 5,000,000 that writeAndWait allows.
  tClock::sleep(4'999'000);
  EXPECT_THAT(transfer({kRead, 40}, 1), ElementsAre(0xFF));
  // Taking the violation also keeps the fixture from failing the test over it.
  EXPECT_EQ(board.takeViolations().size(), 1U);
}

TEST_P(tEEPROMChipTest, APowerCutTearsTheChosenPageWriteAndLosesTheLaterOnes) {
  board.cutPowerAtPageWrite(2, 1);
  for (const u8 address : {36, 38, 40}) {
    transfer({kWriteEnable});
    writeAndWait({kWrite, address, 7, 7});
  }
  // The chip has no power now and answers 0xFF until the power cycle.
  EXPECT_THAT(transfer({kRead, 36}, 1), ElementsAre(0xFF));
  powerCycle();
  // The first write is whole (7, 7), the second stops after one byte (7, 0) and the third never
  // happens (0, 0).
  EXPECT_THAT(transfer({kRead, 36}, 6), ElementsAre(7, 7, 7, 0, 0, 0));
}

INSTANTIATE_TEST_SUITE_P(Families, tEEPROMChipTest, testing::Values(kPCIQenB, kPXILarB));

}  // namespace
}  // namespace nSim
