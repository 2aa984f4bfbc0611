#include "platform/broker/byteStreams.h"
#include "tests/support/tModuleTest.h"

namespace nKTKLM100 {
namespace {

struct iLeft : tBrokerClass<iLeft> {};
struct iRight : tBrokerClass<iRight> {};
struct iUnrelated : tBrokerClass<iUnrelated> {};
struct tMiddle : tBrokerClass<tMiddle, iLeft, iRight> {};
struct tLeaf final : tBrokerClass<tLeaf, tMiddle> {
  static constexpr const char* kClassName = "test::tLeaf";
};

using Broker = nKTVIBR100::tModuleTest;
using nKTVIBR100::takeCode;

TEST_F(Broker, ACastReachesEveryBaseAndNothingElse) {
  tLeaf leaf;
  iRight* right = &leaf;
  EXPECT_EQ(objectCast<tLeaf>(right), &leaf);
  EXPECT_EQ(objectCast<iLeft>(right), static_cast<iLeft*>(&leaf));
  EXPECT_EQ(objectCast<iRight>(&leaf), right);
  EXPECT_EQ(objectCast<tObject>(right), static_cast<tObject*>(&leaf));
  EXPECT_EQ(objectCast<iUnrelated>(right), nullptr);
  EXPECT_EQ(tLeaf::___CPPQMVCast(static_cast<tLeaf*>(nullptr), &iRight::___classID), nullptr);
  EXPECT_EQ(right->getClass(status.code()), tLeaf::staticGetClass(status.code()));

  tMiddle middle;
  EXPECT_EQ(checkedCast<tLeaf>(&middle, status.code()), nullptr);
  EXPECT_TRUE(takeCode(status, -89000));
}

// The fixture notices an object that is left behind.
TEST_F(Broker, CreatingByNameGivesTheWantedClassOrAnError) {
  {
    const tRegistration<tLeaf> registration;
    const tClass leaf = tClass::forName("test::tLeaf", status.code());
    EXPECT_NE(newInstanceAs<iRight>(leaf, status.code()), nullptr);
    EXPECT_EQ(newInstanceAs<iUnrelated>(leaf, status.code()), nullptr);
    EXPECT_TRUE(takeCode(status, -89000));
    tHeapMonitor::failRequest(1);
    EXPECT_EQ(newInstanceAs<iRight>(leaf, status.code()), nullptr);
    EXPECT_TRUE(takeCode(status, -50352));
  }
  EXPECT_EQ(newInstanceAs<iRight>(tLeaf::staticGetClass(status.code()), status.code()), nullptr);
  EXPECT_TRUE(takeCode(status, kErrorClassNotFound));
}

TEST(ByteStream, AStringLengthIsNotTrustedBeyondTheBytesThatAreThere) {
  for (const u32 claimed : {4U, 5U, 0xFFFFFFFFU}) {
    i32 status = 0;
    tByteStreamWriter writer;
    writer.writeU32(claimed, status);
    writer.writeU32(0x64636261, status);
    tByteStreamReader reader(writer.getBytes());
    EXPECT_EQ(reader.readString(status), claimed == 4 ? "abcd" : "");
    EXPECT_EQ(status, claimed == 4 ? 0 : kErrorEndOfStream);
  }
}

}  // namespace
}  // namespace nKTKLM100
