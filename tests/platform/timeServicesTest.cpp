#include <gtest/gtest.h>

#include "platform/os/tClock.h"
#include "platform/os/timeServices.h"

namespace {

TEST(UnitConversion, MultipliesTruncatesOrRefuses) {
  const struct {
    u64 value;
    u32 from, to;
    i32 held;
    u64 result;
    i32 code;
  } kCases[] = {
      {5, 1, 0, 0, 5000, 0},   {999, 0, 1, 0, 0, 0},
      {2999, 2, 3, 0, 2, 0},   {1, 6, 0, 0, 3'600'000'000'000'000, 0},
      {179, 4, 5, 0, 2, 0},    {5, 2, 2, -7, 5, -7},
      {5, 3, 2, -7, 0, -7},    {5, 3, 2, 7, 5000, 7},
      {5, 7, 0, 0, 0, -50003}, {5, 0, 0xEFFFFFFF, 0, 0, -50003},
  };
  for (auto [value, from, to, status, result, code] : kCases) {
    SCOPED_TRACE(testing::Message() << value << " from " << from << " to " << to);
    EXPECT_EQ(tTimerUtility::convert(value, tTimerTimeUnit{from}, tTimerTimeUnit{to}, &status), result);
    EXPECT_EQ(status, code);
  }
}

TEST(Clock, AWaitIsNeverShortAndNeverTakesNoTime) {
  for (const auto mode : {tClock::tMode::kReal, tClock::tMode::kVirtual}) {
    const u64 beforeSwitch = tClock::now();
    tClock::setMode(mode);
    EXPECT_GE(tClock::now(), beforeSwitch);
    for (const auto wait : {tTimerTimeWasterSleep::sleep, tTimerTimeWasterSpin::sleep}) {
      for (const u64 picoseconds : {0, 1500, 2'000'000'000}) {
        const u64 start = tClock::now();
        wait(picoseconds, kPicoseconds, nullptr);
        EXPECT_GE((tClock::now() - start) * 1000, std::max<u64>(picoseconds, 1));
      }
    }
  }
}

}  // namespace
