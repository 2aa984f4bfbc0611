#include <numeric>

#include "core/module.h"
#include "core/textFields.h"
#include "platform/os/tClock.h"
#include "settings/tEEPROMLarxPrimitiveSettings.h"
#include "settings/tEEPROMQenxPrimitiveSettings.h"
#include "tests/primitives/tEEPROMBench.h"

namespace nKTVIBR100 {
namespace {

struct QenxEEPROM : tQenxBench {
  // The bytes that were clocked into the chip, for each time that it was selected.
  std::vector<tBytes> takeTransactions() {
    std::vector<tBytes> transactions;
    u32 clock = 0, bits = 0, byte = 0;
    for (const auto& [index, value] : nSim::registerWrites(board.takeTraffic())) {
      if (index == 58 && (value & 1) != 0) {
        transactions.emplace_back();
        bits = 0;
      }
      if (index != 56 || std::exchange(clock, value & 1) >= (value & 1)) continue;
      byte = byte << 1 | (value >> 1 & 1);
      if (++bits % 8 == 0) transactions.back().push_back(static_cast<u8>(byte));
    }
    return transactions;
  }

  tCommanded<tEEPROMQenxPrimitiveSettings, tEEPROMQenx> command{eeprom, status};
};

struct LarxEEPROM : tLarxBench {
  tCommanded<tEEPROMLarxPrimitiveSettings, tEEPROMLarx> command{eeprom, status};
};

struct tRefusal {
  u32 code;
  tBytes input;
  std::size_t outputSize;
  i32 error;
};

template <class Bench>
void expectRefusals(Bench& bench, tStatus2& status, std::initializer_list<tRefusal> refusals) {
  const u64 accesses = bench.board.getAccessCount();
  for (const tRefusal& each : refusals) {
    SCOPED_TRACE(testing::Message() << "row " << &each - refusals.begin());
    EXPECT_EQ(bench.command(each.code, each.input, each.outputSize), tBytes(each.outputSize));
    EXPECT_TRUE(takeCode(status, each.error));
    EXPECT_EQ(bench.board.getAccessCount(), accesses);
  }
}

TEST(CalibrationMaps, AnswerTheAddressesOfTheSelectedArea) {
  tStatus2 status;
  tEEPROMCalMapQenx qenx;
  tEEPROMCalMapLarx larx;
  const struct {
    iEEPROMCalMap& map;
    u32 area;
    std::vector<u32> addresses;
  } rows[] = {
      {qenx, 1, {0, 230, 238, 130, 246, 38, 166, 162, 166, 210, 170, 198}},
      {qenx, 2, {0, 118, 126, 130, 246, 38, 54, 162, 54, 98, 58, 86}},
      {larx, 1, {268, 256, 264, 12, 22, 32, 276, 272, 276, 464, 404, 388}},
      {larx, 2, {56, 44, 52, 12, 22, 32, 64, 60, 64, 252, 192, 176}},
  };
  for (const auto& [map, area, addresses] : rows) {
    EXPECT_EQ(map.setArea(area), area);
    EXPECT_EQ(addresses,
              (std::vector{map.getTimebaseTrimAddress(), map.getTimestampAddress(), map.getTemperatureAddress(),
                           map.getPasswordAddress(), map.getFactoryPasswordAddress(), map.getUserInfoAddress(),
                           map.getConstantsStartAddress(), map.getReferenceAddress(),
                           map.getConstantAddress(0, 0, 0, 3, status), map.getConstantAddress(0, 1, 3, 8, status),
                           map.getConstantAddress(1, 0, 1, 5, status), map.getConstantAddress(1, 1, 0, 3, status)}));
  }
  EXPECT_EQ(qenx.getConstantAddress(1, 7, 7, 0, status), 114) << "any kind but the gain, in any direction and range";
  EXPECT_TRUE(isClean(status));

  for (const auto& [direction, kind, range] :
       {std::array{2U, 0U, 3U}, {0, 2, 3}, {0, 0, 2}, {0, 0, 9}, {1, 0, 0}, {1, 0, 4}}) {
    EXPECT_EQ(larx.getConstantAddress(direction, kind, 0, range, status), 0);
    EXPECT_TRUE(takeCode(status, -223000));
  }
}

TEST_F(QenxEEPROM, AWriteGoesPageByPageAndWaitsForEach) {
  board.recordTraffic();
  const u64 start = tClock::now();
  eeprom.writeU32(14, 0x44332211, kForced, status);
  EXPECT_GE(tClock::now() - start, 20'000'000);
  EXPECT_EQ(takeTransactions(), (std::vector<tBytes>{{6}, {2, 14, 0x11, 0x22}, {6}, {2, 16, 0x33, 0x44}}));
  EXPECT_EQ(stored(14), 0x44332211);
  EXPECT_TRUE(isClean(status));
}

// The chip needs its select and data lines to settle before the clock takes them.
TEST_F(QenxEEPROM, TheLinesHoldEachLevelLongEnoughForTheChip) {
  constexpr u64 kSelectSettling = 500, kClockHalf = 200;
  board.recordTraffic();
  eeprom.writeU8(40, 0x5A, kForced, status);
  EXPECT_EQ(eeprom.readU8(40, kForced, status), 0x5A);

  u32 lines = 0, edges = 0;
  u64 selected = 0, dataChanged = 0, lastRise = 0, lastFall = 0;
  for (const nSim::tAccess& access : board.takeTraffic()) {
    if (!access.isWrite || access.target != nSim::tAccess::kBoardRegister) continue;
    const u64 now = access.time;
    if (access.index == 58 && (access.value & 1) != 0) {
      selected = now;
      edges = 0;
    } else if (access.index == 58) {
      EXPECT_GE(now - lastFall, kSelectSettling) << "deselected too soon";
    }
    if (access.index != 56) continue;
    const u32 changed = std::exchange(lines, access.value) ^ access.value;
    if ((changed & 2) != 0) dataChanged = now;
    if ((changed & 1) == 0) continue;
    if ((access.value & 1) == 0) {
      lastFall = now;
      continue;
    }
    if (edges++ == 0) {
      EXPECT_GE(now - selected, kSelectSettling) << "clocked too soon after the select";
    } else {
      EXPECT_GE(now - lastRise, kClockHalf) << "a clock period too short";
    }
    EXPECT_GE(now - dataChanged, kClockHalf) << "data changed too late";
    lastRise = now;
  }
  EXPECT_GT(edges, 0);
  EXPECT_TRUE(isClean(status));
}

TEST_F(QenxEEPROM, CommandsReachTheChip) {
  command(256, words({255}) + tBytes{0xA5});
  command(257, words({47}) + tBytes{0x34, 0x12});
  command(258, words({144, 0xDEADBEEF}));
  command(259, words({148, 3}) + tBytes{1, 2, 3});
  EXPECT_EQ(stored(255, 1), 0xA5);
  EXPECT_EQ(stored(47, 2), 0x1234);
  EXPECT_EQ(stored(147), 0x030201DE);
  EXPECT_EQ(command(260, words({255}), 1), tBytes{0xA5});
  EXPECT_EQ(command(261, words({47}), 2), (tBytes{0x34, 0x12}));
  EXPECT_EQ(command(262, words({144}), 4), words({0xDEADBEEF}));
  EXPECT_EQ(command(263, words({0, 256}), 256), board.getEEPROM().bytes);
  EXPECT_TRUE(isClean(status));

  const tBytes stale = command(260, words({0}), 1) + command(260, words({1}), 1);
  EXPECT_EQ(command(267, words({0}), 2), stale);
  EXPECT_TRUE(takeCode(status, -200152));
  command(266, words({0}));
  EXPECT_TRUE(board.getEEPROM().hasValidChecksum());
  EXPECT_EQ(command(267, words({0}), 4), words({stored(0, 2)}));

  // The rest are for Larx, or for a primitive that runs.
  board.recordTraffic();
  for (const u32 code : {265, 264, 2, 3, 268, 269, 270}) command(code);
  EXPECT_EQ(takeTransactions(), (std::vector<tBytes>{{6}, {4}}));
  EXPECT_TRUE(isClean(status));
}

TEST_F(QenxEEPROM, ABadCommandTouchesNothing) {
  expectRefusals(*this, status,
                 {{256, words({256}) + tBytes{1}, 0, -223002},
                  {258, words({253, 1}), 0, -223002},
                  {258, words({0xFFFFFFFE, 1}), 0, -223002},
                  {257, words({10}) + tBytes{1}, 0, -223002},
                  {259, words({250, 7}) + tBytes(7), 0, -223002},
                  {259, words({10, 8}) + tBytes(7), 0, -223002},
                  {259, words({10, 0xFFFFFFFF}), 0, -223002},
                  {261, words({255}), 2, -223002},
                  {262, words({10}), 3, -223002},
                  {263, words({1, 256}), 256, -223002},
                  {263, words({0, 9}), 8, -223002},
                  {266, words({255}), 0, -223002},
                  {267, words({255}), 2, -223002},
                  {256, {}, 0, -223001},
                  {266, {}, 0, -223001},
                  {260, words({10}), 0, -223001}});
  command.runtime->unreserve(status);
  expectRefusals(*this, status, {{265, {}, 0, -223001}});
}

TEST_F(QenxEEPROM, ACommitLiftsTheProtectionOnlyWhenItIsSet) {
  eeprom.protect(status);
  EXPECT_TRUE(board.isEEPROMProtected());
  board.recordTraffic();
  for (const u32 code : {1, 4, 1}) command(code);
  EXPECT_EQ(takeTransactions(), (std::vector<tBytes>{{5}, {1, 0xF0}, {5}}));
  EXPECT_FALSE(board.isEEPROMProtected());
  EXPECT_TRUE(isClean(status));
}

TEST_F(QenxEEPROM, AChecksumThatTheChipDoesNotTakeIsAnError) {
  auto image = board.getEEPROM();
  ++image.bytes[100];
  board.setEEPROM(image);
  board.protectEEPROM(true);
  command(266, words({0}));
  EXPECT_TRUE(takeCode(status, -200152));
  EXPECT_EQ(board.getEEPROM(), image);

  board.protectEEPROM(false);
  command(266, words({0}));
  EXPECT_TRUE(isClean(status));
  EXPECT_TRUE(board.getEEPROM().hasValidChecksum());
}

TEST_F(QenxEEPROM, AChipOfZerosHasNoChecksum) {
  nSim::tEEPROMImage image{tBytes(256)};
  board.setEEPROM(image);
  for (const u32 code : {266, 267}) {
    command(code, words({0}), 2);
    EXPECT_TRUE(takeCode(status, -200152));
  }
  EXPECT_EQ(board.getPageWriteCount(), 0);

  image.bytes[1] = 1;
  board.setEEPROM(image);
  EXPECT_EQ(eeprom.computeChecksum(0, status), 0);
  EXPECT_TRUE(isClean(status));
}

TEST_F(QenxEEPROM, OnlyAValidImageOfAnUnknownFormatIsFormatted) {
  const struct {
    u8 format;
    bool hasChecksum;
    bool isFormatted;
  } rows[] = {{3, true, true}, {11, true, true}, {4, true, false}, {10, true, false}, {3, false, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "format " << +row.format);
    nSim::tEEPROMImage image{tBytes(256, 0x5A)};
    image.bytes[5] = row.format;
    if (row.hasChecksum) image.mendChecksum();
    board.setEEPROM(image);
    const tEEPROMQenx attached(&helper, &isValid, status);

    if (row.isFormatted) {
      image.putText(130, "ZV");
      image.putText(246, "KZRW");
      for (const u32 stampAndTemperature : {118, 230}) image.fill(stampAndTemperature, 3, 0);
      image.bytes[5] = 4;
      image.mendChecksum();
    }
    EXPECT_EQ(board.getEEPROM(), image);
    EXPECT_EQ(isValid, row.hasChecksum);
    EXPECT_TRUE(isClean(status));
  }
}

TEST_F(QenxEEPROM, TheHostCanReplaceTheDefaultPasswords) {
  setDefaultPasswords({u"\u20ACbc", u"WXYZ"}, status);
  setDefaultPasswords({u"ok", u"12345"}, status);
  EXPECT_TRUE(takeCode(status, -200109));
  eeprom.formatDefaults(status);
  setDefaultPasswords({}, status);

  EXPECT_EQ(command(263, words({130, 10}), 10), (tBytes{0xAC, 0x20, 'b', 0, 'c', 0, 0, 0, 0, 0}));
  EXPECT_EQ(command(263, words({246, 10}), 10), (tBytes{'W', 0, 'X', 0, 'Y', 0, 'Z', 0, 0, 0}));
  EXPECT_TRUE(isClean(status));
}

TEST_F(QenxEEPROM, AReloadedModuleFormatsWithTheBuiltInPasswordsAgain) {
  setDefaultPasswords({u"ok", u"WXYZ"}, status);
  ASSERT_TRUE(dllEntryPoint(nullptr, kProcessDetach, nullptr));
  setDefaultPasswords({u"ok", u"WXYZ"}, status);
  EXPECT_TRUE(takeCode(status, -223001));
  ASSERT_TRUE(dllEntryPoint(nullptr, kProcessAttach, nullptr));
  eeprom.formatDefaults(status);

  EXPECT_EQ(command(263, words({130, 10}), 10), (tBytes{'Z', 0, 'V', 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(command(263, words({246, 10}), 10), (tBytes{'K', 0, 'Z', 0, 'R', 0, 'W', 0, 0, 0}));
  EXPECT_TRUE(isClean(status));
}

TEST_F(LarxEEPROM, AWrongChecksumIsToldAndLeftAlone) {
  EXPECT_TRUE(isValid);
  auto image = board.getEEPROM();
  ++image.bytes[511];
  board.setEEPROM(image);
  const tEEPROMLarx attached(&helper, &isValid, status);
  EXPECT_FALSE(isValid);
  EXPECT_EQ(board.getEEPROM(), image);
  EXPECT_TRUE(isClean(status));
}

TEST_F(LarxEEPROM, AnUnforcedWriteStaysInTheShadowUntilItIsCommitted) {
  auto image = board.getEEPROM();
  const u32 old = image.get(100);
  command(258, words({100, 0x11223344, 0}));
  command(266, words({0}));
  EXPECT_EQ(board.getEEPROM(), image);
  EXPECT_EQ(command(262, words({100, 1}), 4), words({old}));
  EXPECT_EQ(command(262, words({100, 0}), 4), words({0x11223344}));

  image.put(100, 0x11223344);
  EXPECT_EQ(command(268, {}, 212), tBytes(&image.bytes[44], &image.bytes[256]));
  command(269, words({256, 56, 4}));
  EXPECT_EQ(stored(100), old);
  command(269, words({44, 56, 4}));
  image.put(312, 0x11223344);
  EXPECT_EQ(board.getEEPROM(), image);

  // Both a reload and a forced block read make the shadow forget.
  command(256, words({100}) + tBytes{9} + words({0}));
  command(270);
  EXPECT_EQ(command(260, words({100, 0}), 1), tBytes{0x44});
  command(257, words({100}) + tBytes{9, 9} + words({0}));
  command(263, words({101, 1, 1}), 1);
  EXPECT_EQ(command(261, words({100, 0}), 2), (tBytes{9, 0x33}));
  EXPECT_TRUE(isClean(status));
}

TEST_F(LarxEEPROM, AnAccessIsSplitAtTheEndOfTheShadow) {
  const struct {
    u32 address;
    bool forced;
    u32 onChip;
  } rows[] = {
      {254, false, 0x44330000},
      {254, true, 0x44332211},
      {42, false, 0x44332211},
      {508, false, 0x44332211},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.address);
    store(row.address, 0);
    eeprom.reloadShadow(status);
    command(259, words({row.address, 4, row.forced, 0x44332211}));
    EXPECT_EQ(stored(row.address), row.onChip);
    EXPECT_EQ(eeprom.readU32(row.address, kNotForced, status), 0x44332211);
    if (row.address == 42) {
      EXPECT_EQ(eeprom.readU16(44, kNotForced, status), 0x4433)
          << "a write that starts before the shadow reaches it too";
    }
  }

  auto image = board.getEEPROM();
  std::iota(image.bytes.begin(), image.bytes.end(), 1);
  image.bytes[300] = 0;
  board.setEEPROM(image);
  for (const u32 forced : {1, 0}) {
    EXPECT_EQ(command(263, words({44, 468, forced}), 468), tBytes(image.bytes.begin() + 44, image.bytes.end()));
  }
  EXPECT_TRUE(isClean(status));
}

TEST_F(LarxEEPROM, ABadCommandTouchesNeitherChipNorShadow) {
  const tBytes shadow = command(268, {}, 212);
  expectRefusals(*this, status,
                 {{258, words({100, 7}), 0, -223002},
                  {258, words({509, 7, 1}), 0, -223002},
                  {259, words({250, 263, 0}) + tBytes(263, 7), 0, -223002},
                  {259, words({100, 5, 0, 7}), 0, -223002},
                  {263, words({250, 263, 0}), 263, -223002},
                  {268, {}, 211, -223002},
                  {269, words({44, 209, 4}), 0, -223002},
                  {269, words({44, 0xFFFFFFFF, 2}), 0, -223002},
                  {269, words({301, 0, 212}), 0, -223002},
                  {269, words({0xFFFFFFFF, 1, 4}), 0, -223002},
                  {269, words({256, 0}), 0, -223002},
                  {268, {}, 0, -223001},
                  {269, {}, 0, -223001}});
  EXPECT_EQ(command(268, {}, 212), shadow);
}

}  // namespace

}  // namespace nKTVIBR100
