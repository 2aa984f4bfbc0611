/*
 * Checks that a timer identifier compares by its three parts, hashes its GUID, keeps its value
 * through a byte stream and a clone, and ignores setters once status holds an error.
 */
#include "core/tTimerIdentifier.h"
#include "platform/broker/byteStreams.h"
#include "tests/support/tModuleTest.h"

namespace nKTVIBR100 {
namespace {

constexpr tGUID kDevice({0x01, 0x0200, 0, {0, 0, 0x04, 0, 0, 0, 0, 0x08}});

using TimerIdentifier = tModuleTest;

TEST_F(TimerIdentifier, AllThreePartsCountButOnlyTheDeviceIsHashed) {
  const tTimerIdentifier id(kDevice, "settle", 0);
  EXPECT_EQ(id, tTimerIdentifier(kDevice, "settle", 0));
  EXPECT_NE(id, tTimerIdentifier(tGUID(), "settle", 0));
  EXPECT_NE(id, tTimerIdentifier(kDevice, "reset", 0));
  EXPECT_NE(id, tTimerIdentifier(kDevice, "settle", 1));
  // As little-endian words kDevice reads 0x1, 0x200, 0x40000 and 0x8000000, which share no bit, so
  // a word left out of the hash would show.
  EXPECT_EQ(id.getHashCode(), 0x08040201U);
  EXPECT_EQ(tTimerIdentifier(), tTimerIdentifier(tGUID(), "", -1));
}

TEST_F(TimerIdentifier, SurvivesAStreamAndAClone) {
  const tTimerIdentifier id(kDevice, "ab", -2);
  nKTKLM100::tByteStreamWriter writer;
  id.writeExternal(writer, status.code());
  // Sixteen GUID bytes, the length 2 in four bytes, the two characters, then -2 as a little-endian
  // i32.
  EXPECT_EQ(writer.getBytes(), (std::vector<u8>{1, 0, 0, 0, 0, 2, 0, 0,   0,   0,    4,    0,    0,
                                                0, 0, 8, 2, 0, 0, 0, 'a', 'b', 0xFE, 0xFF, 0xFF, 0xFF}));

  tTimerIdentifier received;
  nKTKLM100::tByteStreamReader reader(writer.getBytes());
  received.readExternal(reader, status.code());
  const std::unique_ptr<nKTKLM100::iCloneable> clone(received.clone(status.code()));
  ASSERT_TRUE(isClean(status));
  EXPECT_EQ(*objectCast<tTimerIdentifier>(clone.get()), id);
}

TEST_F(TimerIdentifier, SettersActOnlyWithoutAnError) {
  // -7 is an error and blocks the setters; 7 is a warning and lets them act.
  for (const i32 held : {-7, 7}) {
    tStatus2 own(held);
    tTimerIdentifier id;
    id.setGUID(kDevice, own);
    id.setString("settle", own);
    id.setInstanceNumber(3, own);
    EXPECT_EQ(id, held < 0 ? tTimerIdentifier() : tTimerIdentifier(kDevice, "settle", 3));
  }
}

}  // namespace
}  // namespace nKTVIBR100
