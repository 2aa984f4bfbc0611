#include "platform/os/tClock.h"
#include "tests/support/tBoardTest.h"

namespace nSim {
namespace {

using tSimulatedBusTest = nKTVIBR100::tBoardTest;

TEST_F(tSimulatedBusTest, WhatABoardDoesNotDecodeIsAViolation) {
  struct tCase {
    const char* what;
    tModel model;
    u32 window;
    bool isWrite;
    u32 offset;
    u32 width;
  };
  for (const tCase& row :
       {tCase{"unknown offset", kPXIQenA, 0, true, 0x120, 16}, tCase{"unknown window", kPXIQenA, 0x5910, true, 22, 16},
        tCase{"wrong width", kPXIQenA, 0x0200, true, 22, 32}, tCase{"write-only", kPXIQenA, 0x0200, false, 22, 16},
        tCase{"read-only", kPXIQenA, 0x0A00, true, 22, 16}, tCase{"unknown timing window", kPXIQenA, 0, true, 2, 16},
        tCase{"unknown offset", kPXILarA, 0, true, 0x170, 32}, tCase{"wrong width", kPXILarA, 0, true, 0x118, 16},
        tCase{"write-only", kPXILarA, 0, false, 0x118, 32}, tCase{"read-only", kPXILarA, 0, true, 0x16C, 32}}) {
    tBoard& board = plugIn(row.model);
    if (row.window != 0) board.write(0, 18, 16, row.window);
    row.isWrite ? board.write(0, row.offset, row.width, 0) : void(board.read(0, row.offset, row.width));
    EXPECT_EQ(board.takeViolations().size(), 1U) << row.model.name << ": " << row.what;
  }
}

TEST_F(tSimulatedBusTest, ASilentBoardReadsAllOnesAndLosesWritesUntilItAnswersAgain) {
  tBoard& board = plugIn(kPXILarA);
  board.stopAnswering(1);
  board.write(0, 0x264, 32, 1);
  board.write(0, 0x264, 32, 2);
  EXPECT_EQ(board.read(0, 0x264, 32), 0xFFFFFFFF);
  board.answerAgain();
  EXPECT_EQ(board.read(0, 0x264, 32), 1U);
}

TEST_F(tSimulatedBusTest, ACountdownLoses33EachMicrosecondAndStopsAtZero) {
  tBoard& board = plugIn(kPXILarB);
  board.write(0, 0x24C, 32, 100);
  for (const u32 expected : {67, 34, 1, 0, 0}) {
    tClock::sleep(1000);
    EXPECT_EQ(board.read(0, 0x24C, 32), expected);
  }
}

TEST_F(tSimulatedBusTest, TheTwoTemperatureFieldsAddUpToEighthsOfADegree) {
  tLarxBoard& board = plugInLarx();
  for (const f64 celsius : {-20.125, 0.0, 41.5, 126.0}) {
    board.setTemperature(celsius);
    const u32 word = board.read(0, 0x20C, 32);
    EXPECT_EQ((static_cast<i32>(word << 22) >> 22) + (static_cast<i32>(word << 12) >> 22), celsius * 8);
  }
}

// One frame on each of the first lanes of register 51 at once: a start, four bytes most significant bit first, each
// followed by a clock with the data line low, and a stop.
void sendOverLanes(tBoard& board, std::initializer_list<u32> frames) {
  constexpr u32 kClocks = 0xAA;
  const auto drive = [&](std::initializer_list<u32> steps) {
    for (const u32 lines : steps) board.write(0, 0x22C, 32, lines);
  };
  drive({0xFF, kClocks, 0});
  for (i32 byte = 3; byte >= 0; --byte) {
    for (i32 slot = 7; slot >= -1; --slot) {
      u32 data = 0;
      u32 lane = 0;
      for (const u32 frame : frames) data |= (slot >= 0 ? frame >> (8 * byte + slot) & 1 : 0) << 2 * lane++;
      drive({data, data | kClocks, data});
    }
  }
  drive({0, kClocks, 0xFF});
}

// An input takes the state of a frame that it knows. An empty frame, which is what a lane without a known input is
// sent, leaves it as it was; any other frame is a fault.
TEST_F(tSimulatedBusTest, ALaneTakesTheStateOfAKnownFrameAndLetsAnEmptyOnePass) {
  struct tCase {
    std::initializer_list<u32> frames;
    std::array<u32, 2> states;
    std::size_t violations;
  };
  tLarxBoard& board = plugInLarx();
  for (const tCase& row : {tCase{{0x4000'CD00, 0x4000'CD00}, {0, 0}, 0}, tCase{{0x4000'0002, 0}, {1, 0}, 0},
                           tCase{{0x4000'0000, 0x4000'0001}, {2, 0}, 1}}) {
    sendOverLanes(board, row.frames);
    EXPECT_EQ((std::array{board.getChannelState(0), board.getChannelState(1)}), row.states);
    EXPECT_EQ(board.takeViolations().size(), row.violations);
  }
}

// An input that is acquired has to be told its state, so an empty frame on the lane of an enabled input is a fault,
// whether the frame or the enable comes first. A known frame since then lets the input be enabled again.
TEST_F(tSimulatedBusTest, AnEmptyFrameOnTheLaneOfAnEnabledInputIsAViolation) {
  constexpr u32 kInputRegisters[] = {0x140, 0x144};
  constexpr u32 kEnable = 1;
  tLarxBoard& board = plugInLarx();
  board.write(0, kInputRegisters[0], 32, kEnable);
  sendOverLanes(board, {0, 0});
  EXPECT_EQ(board.takeViolations().size(), 1U);
  board.write(0, kInputRegisters[1], 32, kEnable);
  EXPECT_EQ(board.takeViolations().size(), 1U);

  sendOverLanes(board, {0x4000'0002, 0x4000'0002});
  for (const u32 offset : kInputRegisters) {
    board.write(0, offset, 32, 0);
    board.write(0, offset, 32, kEnable);
  }
  EXPECT_TRUE(board.takeViolations().empty());
  EXPECT_EQ((std::array{board.getChannelState(0), board.getChannelState(1)}), (std::array<u32, 2>{1, 1}));
}

// The enable of an input looks at that input's own lane, whatever the other lane carried.
TEST_F(tSimulatedBusTest, AnEnableLooksAtTheLaneOfTheInputThatItEnables) {
  constexpr u32 kInputRegisters[] = {0x140, 0x144};
  constexpr u32 kEnable = 1;
  constexpr u32 kKnown = 0x4000'0002;
  struct tCase {
    std::initializer_list<u32> frames;
    u32 input;
    std::size_t violations;
  };
  tLarxBoard& board = plugInLarx();
  for (const tCase& row : {tCase{{kKnown, 0}, 1, 1}, {{0, kKnown}, 1, 0}, {{0, kKnown}, 0, 1}, {{kKnown, 0}, 0, 0}}) {
    sendOverLanes(board, row.frames);
    board.write(0, kInputRegisters[row.input], 32, kEnable);
    EXPECT_EQ(board.takeViolations().size(), row.violations) << "input " << row.input;
    board.write(0, kInputRegisters[row.input], 32, 0);
  }
}

TEST_F(tSimulatedBusTest, OnlyTheExpectedBitstreamMirroredByteByByteBringsTheRegistersUp) {
  const std::vector<u8> wrong[] = {{0x01, 0x02, 0xF0}, {0x80, 0x40}, {0x80, 0x40, 0x0F, 0}};
  tLarxBoard& board = plugInLarx();
  board.expectBitstream({0x01, 0x02, 0xF0});
  const auto download = [&](const std::vector<u8>& bytes) {
    board.write(iBoard::kBridge, 0x700, 32, 1);
    board.write(iBoard::kFPGAConfiguration, 0, 16, 1);
    EXPECT_EQ(board.read(iBoard::kBridge, 0x73C, 32), 1U << 23);
    for (const u8 byte : bytes) {
      while (board.read(iBoard::kBridge, 0x741, 8) == 0) {
      }
      board.write(iBoard::kBridge, 0x780, 8, byte);
    }
    board.write(iBoard::kBridge, 0x0C0, 32, 0xB0);
    return std::pair(board.read(iBoard::kFPGAConfiguration, 0, 32), board.read(0, 0x23C, 32));
  };
  for (const std::vector<u8>& bytes : wrong) EXPECT_EQ(download(bytes), std::pair(0U, 0xFFFFFFFFU));
  EXPECT_EQ(download({0x80, 0x40, 0x0F}), std::pair(0x10000U, 1U));

  board.setPortRoom(1);
  board.read(iBoard::kBridge, 0x741, 8);
  board.write(iBoard::kBridge, 0x780, 16, 0);
  EXPECT_EQ(board.takeViolations().size(), 1U) << "two bytes into room for one";
}

}  // namespace
}  // namespace nSim
