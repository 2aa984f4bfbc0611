/*
 * Downloads FPGA bitstreams to a simulated board and checks the bus writes, the polling limits and
 * the error codes of failures. The fixture installs the device without bringing it up, so a test
 * can first set a fault or replace the bitstream file and then call runInitializer. After a
 * failure, expectToFailWith checks that no file or board handle stays open and that the driver
 * refuses a self-test.
 */
#include <gmock/gmock.h>

#include <fstream>

#include "core/controlCodes.h"
#include "platform/config/installation.h"
#include "platform/os/tClock.h"
#include "tests/support/tDeviceTest.h"

namespace nKTVIBR100 {
namespace {

using nSim::tFault;

class FPGADownload : public tDeviceTest {
 protected:
  // The descriptor used for the listing is counted as well, but equally before and after, so the
  // comparison holds.
  static std::ptrdiff_t countOpenFiles() {
    return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {});
  }

  // The board is left as it was found, and the driver without hardware.
  void expectToFailWith(i32 code) {
    const auto openFiles = countOpenFiles();
    device.runInitializer(status);
    EXPECT_TRUE(takeCode(status, code));
    EXPECT_EQ(countOpenFiles(), openFiles);
    EXPECT_EQ(openHandlesOf(board), 0U);
    send(device, kDriverControlSelfTest);
    EXPECT_TRUE(takeCode(status, -223001));
  }

  void writeFile(const std::vector<u8>& bytes) {
    std::ofstream(path, std::ios::binary) << std::string(bytes.begin(), bytes.end());
  }

  nSim::tLarxBoard& board = plugInLarx();
  tInstalledDevice& device = install(board, {.bringUp = tInstalledDevice::kAttachOnly});
  const std::filesystem::path path = driverDirectory().getBitstreamPath(board.getModel());
};

TEST_F(FPGADownload, SendsMirroredBytesInWordsWhereTheChunkIsEven) {
  // Bits are mirrored within each byte, 0xF0 becoming 0x0F. With room for four bytes, the first
  // chunk goes out as the words 0x4080 and 0xC00F, low byte first; the remaining three are an odd
  // number and go as the bytes 0x20, 0x01 and 0x80.
  const std::vector<u8> bitstream{0x01, 0x02, 0xF0, 0x03, 0x04, 0x80, 0x01};
  writeFile(bitstream);
  board.expectBitstream(bitstream);
  board.setPortRoom(4);
  board.recordTraffic();
  device.runInitializer(status);
  EXPECT_TRUE(isClean(status));

  auto traffic = board.takeTraffic();
  std::erase_if(traffic, [](const nSim::tAccess& access) { return access.region == iBoard::kRegisters; });
  // The last two writes reverse the first two: the value that 0x0C4 held goes to 0x0C0.
  const nSim::tWrites expected{
      {0x0C4, 0xD40000B0}, {0x0C0, 0},    {0x700, 0x80000000}, {0x704, 0x10}, {0x708, 0x180000}, {0x70C, 0xE20700},
      {0x714, 0xE70240},   {0x710, 0},    {0x718, 0},          {0x700, 1},    {0x000, 1},        {0x780, 0x4080},
      {0x780, 0xC00F},     {0x780, 0x20}, {0x780, 0x01},       {0x780, 0x80}, {0x000, 0},        {0x002, 0},
      {0x002, 0xFFFF},     {0x0C4, 0},    {0x0C0, 0xD40000B0}};
  EXPECT_EQ(busWrites(traffic), expected);
}

TEST_F(FPGADownload, EachFaultOfTheBoardHasItsCode) {
  for (const auto& [fault, code] : {std::pair{tFault::kBridgeMissing, -223023},
                                    {tFault::kBridgeError, -223024},
                                    {tFault::kTransferError, -223024},
                                    {tFault::kBridgeNeverReady, -223025},
                                    {tFault::kPortNeverHasRoom, -223025},
                                    {tFault::kFPGANeverDone, -223026}}) {
    SCOPED_TRACE(static_cast<int>(fault));
    board.setFault(fault);
    expectToFailWith(code);
    board.repair();
  }
  // Once repaired, the same device comes up, so a failed download leaves nothing that blocks
  // another try.
  device.runInitializer(status);
  EXPECT_TRUE(isClean(status));
}

TEST_F(FPGADownload, ABridgeThatNeverGetsReadyIsGivenElevenReadsOverTwentyOneMilliseconds) {
  board.setFault(tFault::kBridgeNeverReady);
  board.recordTraffic();
  const u64 before = tClock::now();
  device.runInitializer(status);
  // The bus accesses take a few microseconds of their own.
  EXPECT_NEAR(static_cast<f64>(tClock::now() - before), 21e6, 0.1e6);
  EXPECT_TRUE(takeCode(status, -223025));
  const auto traffic = board.takeTraffic();
  EXPECT_EQ(std::count_if(traffic.begin(), traffic.end(),
                          [](const nSim::tAccess& access) { return !access.isWrite && access.offset == 0x73C; }),
            11);
}

TEST_F(FPGADownload, APortThatNeverHasRoomIsAskedAThousandTimesAndSentNothing) {
  board.setFault(tFault::kPortNeverHasRoom);
  board.recordTraffic();
  device.runInitializer(status);
  EXPECT_TRUE(takeCode(status, -223025));
  const auto traffic = board.takeTraffic();
  const auto countAt = [&](u32 offset, bool isWrite) {
    return std::count_if(traffic.begin(), traffic.end(), [&](const nSim::tAccess& access) {
      // The register region has offsets of its own, so its accesses are left out.
      return access.region != iBoard::kRegisters && access.offset == offset && access.isWrite == isWrite;
    });
  };
  EXPECT_EQ(countAt(0x741, false), 1000);
  EXPECT_EQ(countAt(0x780, true), 0);
  // Nor is the FPGA taken out of its configuration mode, nor the bridge switched over.
  EXPECT_EQ(countAt(0x002, true), 0);
  // This is the opening write; a finished download writes 0x0C4 a second time.
  EXPECT_EQ(countAt(0x0C4, true), 1);
}

TEST_F(FPGADownload, AcceptsOnlyTheVersionsThatItKnows) {
  for (const u8 version : {0x03, 0x15}) {
    board.setFPGAVersion(version);
    expectToFailWith(-223054);
  }
  for (const u8 version : {0x04, 0x14}) {
    board.setFPGAVersion(version);
    device.runInitializer(status);
    EXPECT_TRUE(isClean(status));
  }
}

TEST_F(FPGADownload, EachFaultOfTheFileHasItsCode) {
  // A file that can be read but does not configure the FPGA gives the same code as kFPGANeverDone,
  // even when it is empty.
  writeFile({1, 2, 3});
  expectToFailWith(-223026);
  writeFile({});
  expectToFailWith(-223026);
  std::filesystem::remove(path);
  expectToFailWith(-223019);
  std::filesystem::create_directory(path);
  expectToFailWith(-223020);
  // Comes last, as the long name changes the path for any later download in the test.
  nKTYOP100::setKTACQDirName(std::string(1000, 'x'));
  expectToFailWith(-50175);
}

TEST_F(FPGADownload, AFileThatEndsBeforeItsSizeIsNotSent) {
  // The kernel gives its attribute files the size of a page, however little they hold.
  const std::filesystem::path shortFile = "/sys/devices/system/cpu/online";
  std::error_code missing;
  // On an error file_size returns the largest value and not 0, so missing is tested as well.
  if (std::filesystem::file_size(shortFile, missing) == 0 || missing) GTEST_SKIP() << "no such file here";
  std::filesystem::remove(path);
  std::filesystem::create_symlink(shortFile, path);
  expectToFailWith(-223021);
}

TEST_F(FPGADownload, GivesUpAtAMillionChunks) {
  writeFile(std::vector<u8>(1'000'000));
  // One byte per chunk, so the million bytes need a million chunks, which is where the driver
  // gives up.
  board.setPortRoom(1);
  expectToFailWith(-223053);
}

}  // namespace
}  // namespace nKTVIBR100
