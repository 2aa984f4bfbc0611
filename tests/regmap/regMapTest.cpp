#include <map>

#include "regmap/tRegMapHelperLarx.h"
#include "regmap/tRegMapHelperQenA.h"
#include "tests/regmap/tMapTest.h"
#include "topography/topographies.h"

namespace nKTVIBR100 {
namespace {

constexpr tOrigin kQenA{"KTQenARegMapHelperp", "tRegMapQenA"};
constexpr tOrigin kLarx{"KTLarxRegMapHelperp", "tRegMapLarx"};

struct QenxMap : tMapTest<tRegMapQenA, nSim::tQenxBoard> {
  QenxMap() : tMapTest(nSim::kPXIQenA) {}

  // How many accesses the action makes under the bus lock, and how many outside it.
  std::pair<u32, u32> countLocked(const tAction& action) {
    action();
    std::pair<u32, u32> counts;
    for (const nSim::tAccess& access : board.takeTraffic()) ++(access.wasBusLocked ? counts.first : counts.second);
    return counts;
  }
};

struct LarxMap : tMapTest<tRegMapLarx, nSim::tLarxBoard> {
  LarxMap() : tMapTest(nSim::kPXILarA) {}
};

// The board decodes addresses by a table of its own, and objects to a wrong width or direction.
void expectEveryRowToReachItsRegister(tRegMap& map, nSim::tBoard& board) {
  tStatus2 status;
  for (const tRegisterRow& row : map.getTable().rows) {
    tRegister& each = map[row.index];
    const bool writes = row.hasShadow && each.isWritable(&status);
    if (writes) each.flush(&status, kForced);
    if (each.isReadable(&status)) each.readField(0, &status);
    std::vector<u32> reached;
    for (const nSim::tAccess& access : board.takeTraffic()) {
      if (access.target == nSim::tAccess::kBoardRegister) reached.push_back(access.index);
    }
    EXPECT_EQ(reached, std::vector<u32>(writes + each.isReadable(&status), row.index));
  }
  EXPECT_TRUE(isClean(status));
}

TEST_F(QenxMap, EveryRowReachesItsRegister) { expectEveryRowToReachItsRegister(map, board); }
TEST_F(LarxMap, EveryRowReachesItsRegister) { expectEveryRowToReachItsRegister(map, board); }

// The routing library writes a topography's register-map attributes straight into fields of the map, all but the flag
// that the routable hands to the DDS instead.
void expectToTakeEveryRouteAttribute(tRegMap& map, const nTopography::tTables& tables, tFieldID ddsFlag) {
  tStatus2 status;
  const auto nodes = tables.getNodes(static_cast<u32>(nTopography::tRoutable::kRegisterMap));
  ASSERT_FALSE(nodes.empty());
  for (const nKTWEG210::tComponentConfigurationNode& node : nodes) {
    std::vector options(node.sourceOptions, node.sourceOptions + node.sourceOptionCount);
    if (node.disconnectOption != nullptr) options.push_back(*node.disconnectOption);
    for (const nKTWEG210::tConfigurationOption& option : options) {
      for (const auto& [identifier, value] : std::span(option.attributes, option.attributeCount)) {
        if (identifier != ddsFlag.encode()) map.setRouteField(identifier, value, &status, /*force=*/false);
        ASSERT_TRUE(isClean(status)) << tables.getDescriptor().vertices[node.destination].name << std::hex << " "
                                     << identifier;
      }
    }
  }
}

TEST_F(QenxMap, TakesEveryRouteAttributeOfBothQenATopographies) {
  expectToTakeEveryRouteAttribute(map, nPCIQenA::tTopography::getTables(), {9, 1});
  expectToTakeEveryRouteAttribute(map, nPXIQenA::tTopography::getTables(), {9, 1});
}

TEST_F(LarxMap, TakesEveryRouteAttributeOfItsTopography) {
  expectToTakeEveryRouteAttribute(map, nPXILarx::tTopography::getTables(), {3, 1});
}

TEST_F(QenxMap, AWindowRegisterTakesTwoAccessesAndADirectOneTakesOne) {
  map[0].writeField(1, 5, &status, false);
  map[53].writeField(2, 1, &status, false);
  EXPECT_EQ(map[19].readField(1, &status), 0x9E51u);
  EXPECT_EQ(nSim::busWrites(board.takeTraffic()), (tWrites{{18, 0x200}, {22, 5}, {0x100, 0x100}, {18, 0xA00}}));
}

TEST_F(QenxMap, TheBoardIsWrittenOnlyWhenTheRegisterIsDirtyOrTheWriteIsForced) {
  expectSteps({
      {[&] { map[1].flush(&status, false); }, {}},
      {[&] { map[1].setField(2, 1, &status); }, {}},
      // The whole register, with the value of its shadow: not even what is pending goes out.
      {[&] { map[1].writeField(0, 0x100, &status, false); }, {}},
      {[&] { map[1].writeField(2, 1, &status, false); }, {{1, 0x100}}},
      {[&] { map[1].writeField(2, 1, &status, false); }, {}},
      {[&] { map[1].writeField(0, 0x100, &status, true); }, {{1, 0x100}}},
      {[&] { map[1].setField(1, 3, &status); }, {}},
      {[&] { map[1].writeFieldLocked(0, 0x103, &status, false); }, {{1, 0x103}}},
      {[&] { map.setRouteField(0x18000007, 1, &status, false); }, {{7, 4}}},
      {[&] { map.setRouteField(0x18000007, 1, &status, false); }, {}},
      // Too wide a value spills into the neighbours, as far as the register goes.
      {[&] { map[8].writeField(2, 0x8003, &status, false); }, {{8, 6}}},
  });
}

TEST_F(QenxMap, OnlyTheLockedOperationsHoldTheBusLock) {
  EXPECT_EQ(countLocked([&] { map[3].flushLocked(&status, true); }), std::pair(2u, 0u));
  EXPECT_EQ(countLocked([&] { map[3].writeFieldLocked(1, 7, &status, false); }), std::pair(2u, 0u));
  EXPECT_EQ(countLocked([&] { EXPECT_EQ(map[19].readFieldLocked(1, &status), 0x9E51u); }), std::pair(2u, 0u));
  EXPECT_EQ(countLocked([&] { EXPECT_EQ(map[3].readFieldLocked(1, &status), 7u); }), std::pair(0u, 0u));
  EXPECT_EQ(countLocked([&] { map[55].writeFieldLocked(1, 1, &status, false); }), std::pair(0u, 1u));
  EXPECT_EQ(countLocked([&] { map[3].writeField(1, 8, &status, false); }), std::pair(0u, 2u));
}

TEST_F(QenxMap, WhatARegisterCannotDoIsRefusedWithItsOwnLine) {
  const std::map<i32, tAction> refusals{
      {1565, [&] { map[7].setField(14, 1, &status); }},
      {777, [&] { EXPECT_EQ(map[2].getField(2, &status), 0xFFFFu); }},
      {8468, [&] { map[52].writeFieldLocked(2, 1, &status, true); }},
      {8679, [&] { map[53].writeFieldLocked(6, 1, &status, true); }},
      {3835, [&] { map[21].writeField(31, 1, &status, true); }},
      {9276, [&] { EXPECT_EQ(map[57].readFieldLocked(1, &status), 0xFFFFu); }},
      {3711, [&] { EXPECT_EQ(map[20].readField(2, &status), 0xFFFFu); }},
      {21, [&] { map[19].flushLocked(&status, true); }},
      {27, [&] { map[57].flush(&status, true); }},
      {42, [&] { map[57].writeFieldLocked(2, 1, &status, true); }},
      {50, [&] { map[19].writeField(1, 1, &status, true); }},
      {82, [&] { EXPECT_FALSE(map.isDirty(59, &status)); }},
      {94, [&] { map.markDirty(59, &status); }},
      {107, [&] { map.clearDirty(0x7FFFFFF, &status); }},
  };
  for (const auto& [line, action] : refusals) {
    action();
    EXPECT_TRUE(takeCode(status, -50150, kQenA, line));
  }
  map.setRouteField(59, 1, &status, true);
  EXPECT_TRUE(takeCode(status, -50150, {"ziderav", "tRegMapQenA"}, 253));
  EXPECT_EQ(map[2].getField(2, nullptr), 0xFFFFu);
  EXPECT_TRUE(wasSilent());
}

TEST_F(QenxMap, AfterAnErrorNothingChangesAndReadsGiveAllOnes) {
  tStatus2 failed(-1);
  map[20].writeField(1, 5, &failed, true);
  map[20].flushLocked(&failed, true);
  EXPECT_EQ(map[20].getField(1, &failed), 0xFFFFFFFF);
  EXPECT_EQ(map[20].readField(1, &failed), 0xFFFFFFFF);
  EXPECT_EQ(map[20].readFieldLocked(1, &failed), 0xFFFFFFFF);
  EXPECT_EQ(map[20].getField(0, &status), 0u);
  EXPECT_TRUE(wasSilent());
}

TEST_F(LarxMap, StartsAndResetsToItsDefaultsWithoutTouchingTheBoard) {
  const auto expectDefaults = [&] {
    std::map<u32, u32> notZero;
    for (const tRegisterRow& row : map.getTable().rows) {
      EXPECT_FALSE(map.isDirty(row.index, &status));
      if (row.hasShadow && map.get({row.index}, status) != 0) notZero[row.index] = map.get({row.index}, status);
    }
    constexpr u32 kUnity = 0x800000;
    const std::map<u32, u32> expected{{5, 0x83},    {6, 0xFFFFFF}, {21, 0x107},  {29, kUnity},
                                      {30, kUnity}, {31, kUnity},  {32, kUnity}, {52, kUnity},
                                      {53, kUnity}, {57, 1},       {60, 1},      {62, 1}};
    EXPECT_EQ(notZero, expected);
  };
  expectDefaults();
  for (const u32 index : {0, 5, 25, 61}) map.set({index}, 0x11, status);
  map.resetToDefaults(&status);
  expectDefaults();
  EXPECT_TRUE(wasSilent());
}

TEST_F(LarxMap, FlushAllWritesWhatIsDirtyInIndexOrder) {
  map.set({59, 3}, 1, status);
  map.set({25, 7}, 1, status);  // read-only, so never dirty
  map.set({3, 2}, 3, status);
  map.markDirty(0x08000006, &status);
  expectSteps({
      {[&] { map.flushAll(&status, false); }, {{3, 6}, {6, 0xFFFFFF}, {59, 0x400}}},
      {[&] { map.flushAll(&status, false); }, {}},
  });
}

TEST_F(LarxMap, WhatARegisterOrTheMapCannotDoIsRefusedWithItsOwnLine) {
  const std::multimap<i32, tAction> refusals{
      {7920, [&] { map[59].setField(1, 1, &status); }},
      {571, [&] { EXPECT_EQ(map[0].getField(9, &status), 0xFFFFFFFF); }},
      {4389, [&] { map[34].writeField(14, 1, &status, true); }},
      // Without a window to tear apart, the locked write is the plain one.
      {4389, [&] { map[34].writeFieldLocked(14, 1, &status, true); }},
      {5957, [&] { EXPECT_EQ(map[44].readFieldLocked(2, &status), 0xFFFFFFFF); }},
      {3690, [&] { EXPECT_EQ(map[25].readField(8, &status), 0xFFFFFFFF); }},
      {2733, [&] { EXPECT_EQ(map[15].readField(4, &status), 0xFFFFFFFF); }},
      {8000, [&] { EXPECT_EQ(map[59].readField(4, &status), 0xFFFFFFFF); }},
      // A read-only register is never written, and its shadow never dirty.
      {21, [&] { map[12].flushLocked(&status, true); }},
      {27, [&] { map[12].flush(&status, true); }},
      {42, [&] { map[25].writeFieldLocked(1, 1, &status, false); }},
      {50, [&] { map[58].writeField(0, 1, &status, true); }},
      // An index past the last register.
      {54, [&] { EXPECT_FALSE(map.isDirty(63, &status)); }},
      {66, [&] { map.markDirty(0x7FFFFFFF, &status); }},
      {79, [&] { map.clearDirty(63, &status); }},
  };
  for (const auto& [line, action] : refusals) {
    action();
    EXPECT_TRUE(takeCode(status, -50150, kLarx, line));
  }
  map.setRouteField(0x0800003F, 1, &status, false);
  EXPECT_TRUE(takeCode(status, -50150, {"ziderav", "tRegMapLarx"}, 225));
  EXPECT_EQ(map.get({59}, status), 0u);

  map.set({12, 2}, 1, status);
  EXPECT_EQ(map.get({12}, status), 2u);
  map.set({59, 3}, 1, status);
  EXPECT_EQ(map.get({59}, status), 0x400u);
  for (const u32 index : {12, 59}) EXPECT_EQ(map.isDirty(index, &status), index == 59) << index;
  EXPECT_TRUE(wasSilent());
}

TEST_F(LarxMap, ARouteFieldReachesTheBoardOnlyWhenItChanges) {
  // Field 5 of register 34, the timebase of the fifth star line.
  constexpr u32 kStarLine4 = 0x28000022;
  expectSteps({
      {[&] { map.setRouteField(kStarLine4, 1, &status, false); }, {{34, 0x10}}},
      {[&] { map.setRouteField(kStarLine4, 1, &status, false); }, {}},
      {[&] { map.setRouteField(kStarLine4, 0, &status, false); }, {{34, 0}}},
  });
}

TEST_F(LarxMap, RegistersWithoutAShadowAreOnlyReadFromTheBoard) {
  board.setRegister(20, 0x12345678);
  EXPECT_EQ(map[20].readField(1, &status), 0x12345678u);
  EXPECT_EQ(map[20].readFieldLocked(0, &status), 0x12345678u);
  board.takeTraffic();

  const std::map<i32, tAction> refusals{
      {2964, [&] { EXPECT_EQ(map[20].readField(2, &status), 0xFFFFFFFF); }},
      {34, [&] { map[24].setField(0, 1, &status); }},
      {50, [&] { map[28].writeField(0, 1, &status, true); }},
      {56, [&] { EXPECT_EQ(map[20].getField(0, &status), 0xDEADBEEF); }},
      {63, [&] { EXPECT_EQ(map[28].readFieldLocked(0, &status), 0xDEADBEEF); }},
      {70, [&] { EXPECT_EQ(map[26].readField(0, &status), 0xDEADBEEF); }},
      {111, [&] { EXPECT_FALSE(map.isRegisterWritable(63, &status)); }},
      {150, [&] { map.writeRegister(63, &status, true); }},
  };
  for (const auto& [line, action] : refusals) {
    action();
    EXPECT_TRUE(takeCode(status, -50150, kLarx, line));
  }
  EXPECT_TRUE(wasSilent());
}

using MapWithoutBus = tBoardTest;

TEST_F(MapWithoutBus, RefusesEveryUseSoThatAHelperFailsCleanly) {
  constexpr u32 kEmptySlot = 99;
  tRegMapQenA qenx(kEmptySlot, 0, &status);
  EXPECT_TRUE(takeCode(status, -50002));
  tRegMapHelperQenA qenxHelper(8, &qenx, status);
  EXPECT_TRUE(takeCode(status, -50002, kQenA, 111));
  EXPECT_EQ(qenx[20].readFieldLocked(0, &status), 0xFFFFFFFF);
  EXPECT_TRUE(takeCode(status, -50002, kQenA, 111));

  tRegMapLarx larx(kEmptySlot, 0, nullptr);
  tRegMapHelperLarx larxHelper(&larx, 2, 2, status);
  EXPECT_TRUE(takeCode(status, -50002, kLarx, 153));
  larxHelper.commit(status, kForced);
  EXPECT_TRUE(takeCode(status, -50002, kLarx, 153));
}

}  // namespace
}  // namespace nKTVIBR100
