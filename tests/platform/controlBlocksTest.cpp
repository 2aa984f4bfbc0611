#include <gmock/gmock.h>

#include "platform/framework/controlBlocks.h"
#include "tests/support/tModuleTest.h"

namespace nKTVIBR100 {
namespace {

using nKTWUL100::tFixedSizeControlParameterBlock;
using testing::ElementsAre;
using ControlBlock = tModuleTest;

TEST_F(ControlBlock, FieldsAreLittleEndianAndComeBackInOrder) {
  tFixedSizeControlParameterBlock block(14, status);
  block.writeU8(0x11, status);
  block.writeU16(0xFFFE, status);
  block.writeU32(0x44556677, status);
  block.writeString("ab", status);
  EXPECT_THAT(block.getStorage(), ElementsAre(0x11, 0xFE, 0xFF, 0x77, 0x66, 0x55, 0x44, 2, 0, 0, 0, 'a', 'b', 0));
  EXPECT_EQ(block.getBytesLeftToWrite(), 1u);

  EXPECT_EQ(block.readU8(status), 0x11);
  EXPECT_EQ(block.readI16(status), -2);
  EXPECT_EQ(block.getBytesLeftToRead(), 11u);
  EXPECT_EQ(block.readU32(status), 0x44556677u);
  EXPECT_EQ(block.readString(status), "ab");
  EXPECT_TRUE(isClean(status));
}

TEST_F(ControlBlock, WhatDoesNotFitIsRefusedWhole) {
  tFixedSizeControlParameterBlock block(5, status);
  block.writeU32(0xFFFFFFFF, status);
  block.writeU16(0x0101, status);
  EXPECT_TRUE(takeCode(status, kErrorOverflow));
  EXPECT_EQ(block.getStorage()[4], 0);

  EXPECT_EQ(block.readString(status), "") << "its length word claims 4 GB";
  EXPECT_TRUE(takeCode(status, kErrorOverflow));
  EXPECT_EQ(block.readU16(status), 0);
  EXPECT_TRUE(takeCode(status, kErrorOverflow));
  EXPECT_EQ(block.getBytesLeftToRead(), 1u);

  tHeapMonitor::failRequest(1);
  tFixedSizeControlParameterBlock starved(4, status);
  EXPECT_TRUE(takeCode(status, kErrorOutOfMemory));
  starved.writeU8(1, status);
  EXPECT_TRUE(takeCode(status, kErrorOverflow));
}

}  // namespace
}  // namespace nKTVIBR100
