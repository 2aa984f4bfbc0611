/*
 * Tests a signed 128-bit fixed-point number, with 64 bits of whole seconds over 64 bits of
 * fraction, and the absolute time built on it, which counts from the start of 1904. The number is
 * compared with the compiler's own 128-bit integers on random operands, and the helpers here
 * supply the products that need 256 bits. The time is tested on chosen values for epochs, units,
 * rounding, overflow and unknown codes. Status codes are plain integers, and a negative one is an
 * error that later calls keep.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <random>

#include "core/tSSTimeAbsolute.h"

namespace nKTVIBR100 {
namespace {

using u128 = unsigned __int128;
using i128 = __int128;
using tTime = tSSTimeAbsolute;
using enum tTime::tUnit;
using enum tTime::tRounding;

// Half a second as a fraction, and as a count the first value beyond the signed 64-bit range.
constexpr u64 kHalf = u64{1} << 63;
constexpr i64 kMost = std::numeric_limits<i64>::max();
constexpr i64 kLeast = std::numeric_limits<i64>::min();

// The fraction counts upwards even below zero: minus half a second is whole -1 with fraction
// kHalf.
tInt128 fromBits(u128 bits) { return tInt128(static_cast<i64>(bits >> 64), static_cast<u64>(bits)); }
u128 bitsOf(const tInt128& value) { return u128{static_cast<u64>(value.getWhole())} << 64 | value.getFraction(); }
bool isNegative(u128 bits) { return static_cast<i128>(bits) < 0; }
u128 negateIf(bool negate, u128 bits) { return negate ? -bits : bits; }
// The most negative value has no positive twin in 128 signed bits, but as unsigned bits its
// negation is 2^127, which is right.
u128 magnitude(u128 bits) { return negateIf(isNegative(bits), bits); }

tTime timeAt(i64 whole, u64 fraction = 0) { return tTime(tSSTimeValue{tInt128(whole, fraction).getWords()}); }

// Of any length and sign, and rich in the words at which carries go wrong.
u128 randomBits(std::mt19937_64& random) {
  u128 bits = 0;
  for (int word = 0; word < 4; ++word) {
    // Three of the five choices are edge words, so long runs of zeros and ones, where carries
    // travel far, come up often.
    const u32 choices[] = {0, 0xFFFFFFFF, 0x80000000, static_cast<u32>(random()), static_cast<u32>(random())};
    bits = bits << 32 | choices[random() % std::size(choices)];
  }
  // Half of the values are shortened, so that small operands and zero occur too.
  if (random() % 2 == 0) bits >>= random() % 128;
  return negateIf(random() % 2 == 0, bits);
}

// a x b + addend, as its upper and lower 128 bits, by shifting and adding.
std::pair<u128, u128> wideProduct(u128 a, u128 b, u128 addend) {
  u128 high = 0;
  u128 low = addend;
  for (int bit = 0; bit < 128; ++bit) {
    // The shift by 128 - bit is done in two steps, because at bit 0 a single one would move by the
    // full width, which is undefined. The builtin stores the low sum and returns its carry.
    if ((b >> bit & 1) != 0) high += (a >> 1 >> (127 - bit)) + __builtin_add_overflow(low, a << bit, &low);
  }
  return {high, low};
}

// The product of two such numbers has 128 fraction bits, of which the lower 64 are dropped. Adding
// kHalf first rounds to nearest: the bit patterns 2^32 and 2^31 multiply to 2^63, exactly half a
// last place, and give 1.
u128 roundedProduct(u128 a, u128 b) {
  const auto [high, low] = wideProduct(a, b, kHalf);
  return high << 64 | low >> 64;
}

TEST(Int128, AgreesWithTheCompilersWideIntegers) {
  // The fixed seed repeats the same operands in each run, so the round number in a failure is
  // enough to find it again.
  std::mt19937_64 random(1904);
  for (int round = 0; round < 5000 && !HasFailure(); ++round) {
    SCOPED_TRACE(round);
    const u128 a = randomBits(random);
    // Random operands would hardly ever be equal, and the comparisons need that case.
    const u128 b = round % 16 == 0 ? a : randomBits(random);
    const tInt128 left = fromBits(a);
    const tInt128 right = fromBits(b);
    const auto after = [&](auto operation, auto... arguments) {
      // Works on a copy, so that each operation starts from the same left operand.
      tInt128 result = left;
      (result.*operation)(arguments...);
      return bitsOf(result);
    };
    const bool signsDiffer = isNegative(a) != isNegative(b);

    EXPECT_EQ(after(&tInt128::add, right), a + b);
    EXPECT_EQ(after(&tInt128::subtract, right), a - b);
    EXPECT_EQ(after(&tInt128::increment), a + 1);
    EXPECT_EQ(after(&tInt128::negate), -a);
    EXPECT_EQ(left.isLess(right), static_cast<i128>(a) < static_cast<i128>(b));
    EXPECT_EQ(left.isGreater(right), static_cast<i128>(a) > static_cast<i128>(b));
    EXPECT_EQ(left.isGreaterOrEqualUnsigned(right), a >= b);
    EXPECT_EQ(after(&tInt128::multiplyUnsigned, right), roundedProduct(a, b));
    // The magnitudes are rounded before the sign is put back, so a tie goes away from zero here.
    EXPECT_EQ(after(&tInt128::multiply, right), negateIf(signsDiffer, roundedProduct(magnitude(a), magnitude(b))));

    // Runs up to 139, past the width of the number. The compiler's shifts are undefined from 128
    // on, hence the zero written out for those counts.
    const i32 count = round % 140;
    // A negative count shifts left. For a shift to the right the flag chooses whether the sign is
    // carried in.
    EXPECT_EQ(after(&tInt128::shift, -count, true), count < 128 ? a << count : 0);
    EXPECT_EQ(after(&tInt128::shift, count, false), count < 128 ? a >> count : 0);
    // A shift by 127 already leaves nothing but copies of the sign, so larger counts expect the
    // same result.
    EXPECT_EQ(after(&tInt128::shift, count, true), static_cast<u128>(static_cast<i128>(a) >> std::min(count, 127)));
  }
}

TEST(Int128, DivisionTruncatesAndKeepsTheDividendsSignInTheRemainder) {
  std::mt19937_64 random(1970);
  for (int round = 0; round < 5000 && !HasFailure(); ++round) {
    SCOPED_TRACE(round);
    const u128 a = randomBits(random);
    const u128 b = randomBits(random);
    tInt128 quotient;
    tInt128 remainder;
    tInt128::divideUnsigned(fromBits(a), fromBits(b), quotient, &remainder);
    if (b == 0) {
      EXPECT_EQ(quotient, tInt128());
    } else if (b >> 64 == 0) {
      // The dividend a * 2^64 is too wide, so it is divided in two steps. The remainder a % b is
      // below 2^64 here and survives the shift: 7 by 2 gives 3 * 2^64 plus 2^64 / 2, that is 3.5.
      EXPECT_EQ(bitsOf(quotient), (a / b << 64) + (a % b << 64) / b);
    } else {
      // With a wide divisor the result is checked backwards: quotient * b + remainder has to be a
      // * 2^64 in all 256 bits. Together with a remainder below b, that allows just one quotient.
      EXPECT_EQ(wideProduct(bitsOf(quotient), b, bitsOf(remainder)), std::pair(a >> 64, a << 64));
      EXPECT_LT(bitsOf(remainder), b);
    }

    tInt128::divideUnsigned(fromBits(magnitude(a)), fromBits(magnitude(b)), quotient, &remainder);
    tInt128 signedQuotient;
    tInt128 signedRemainder;
    tInt128::divideWithRemainder(fromBits(a), fromBits(b), signedQuotient, &signedRemainder);
    // Unsigned division, tested above, supplies the magnitudes, and the signs are then put on
    // separately.
    EXPECT_EQ(bitsOf(signedQuotient), negateIf(isNegative(a) != isNegative(b), bitsOf(quotient)));
    EXPECT_EQ(bitsOf(signedRemainder), negateIf(isNegative(a), bitsOf(remainder)));
  }
}

TEST(AbsoluteTime, EpochsFollowTheCalendar) {
  using namespace std::chrono;
  for (const int epochYear : {1, 1601, 1970}) {
    // For 1970 this is 2082844800. The two earlier epochs give negative offsets.
    const i64 offset = seconds(sys_days(year(epochYear) / 1 / 1) - sys_days(1904y / 1 / 1)).count();
    const auto epoch = static_cast<tTime::tEpoch>(epochYear);
    i32 status = 0;
    tTime time(1, epoch, kDays, &status);
    EXPECT_EQ(time, timeAt(offset + 86400));
    tTime::shiftEpoch(tTime::tDirection::kOutwards, epoch, time, &status);
    EXPECT_EQ(time, timeAt(86400));
    EXPECT_EQ(status, 0);
  }
}

TEST(AbsoluteTime, EachUnitCodeHasItsLength) {
  // Nine seconds is the longest whole number whose attoseconds still fit a signed 64-bit count:
  // 9e18 is below 2^63, about 9.22e18.
  const std::pair<u32, i64> kCountsInNineSeconds[] = {
      {0x36CAD7B7, 9e18}, {0x36CAD7BA, 9e15}, {0x36CAD7BD, 9e12}, {0x36CAD7C0, 9e9},
      {0x36CAD7C2, 9e7},  {0x36CAD7C3, 9e6},  {0x36CAD7C6, 9e3},  {0x36CAD7C9, 9},
  };
  const std::pair<u32, i64> kSecondsInOne[] = {{0x36CAD7CB, 60}, {0x36CAD7CD, 3600}, {0x36CAD7CF, 86400}};
  const auto expectSame = [](u32 code, i64 count, i64 seconds) {
    i32 status = 0;
    EXPECT_EQ(tTime(count, tTime::tUnit{code}, &status), timeAt(seconds)) << code;
    // The count comes back unsigned, so -3 is expected as its two's complement bits.
    EXPECT_EQ(timeAt(seconds).toCount(tTime::tUnit{code}, kNearest, &status), static_cast<u64>(count)) << code;
    EXPECT_EQ(status, 0);
  };
  for (const auto& [code, count] : kCountsInNineSeconds) expectSame(code, count, 9);
  for (const auto& [code, seconds] : kSecondsInOne) expectSame(code, -3, -3 * seconds);
  EXPECT_EQ(tTime(1, kNanoseconds), timeAt(0, 18446744073));  // 2^64 / 10^9, truncated
}

TEST(AbsoluteTime, CountsAreRoundedByTheMode) {
  // To nearest, a tie goes to the even minute: 150 s is 2.5 min and gives 2, and 90 s is 1.5 min
  // and gives 2 as well.
  const struct {
    i64 seconds;
    std::array<i64, 4> minutes;  // nearest, towards zero, up, down
  } kCases[] = {
      {150, {2, 2, 3, 2}},      {90, {2, 1, 2, 1}},       {151, {3, 2, 3, 2}},     {132, {2, 2, 3, 2}},
      {120, {2, 2, 2, 2}},      {-120, {-2, -2, -2, -2}}, {-90, {-2, -1, -1, -2}}, {-132, {-2, -2, -2, -3}},
      {-150, {-2, -2, -2, -3}}, {-30, {0, 0, 0, -1}},     {-18, {0, 0, 0, -1}},
  };
  for (const auto& [seconds, minutes] : kCases) {
    for (u32 mode = 1; mode <= 4; ++mode) {
      i32 status = 0;
      EXPECT_EQ(static_cast<i64>(timeAt(seconds).toCount(kMinutes, tTime::tRounding{mode}, &status)), minutes[mode - 1])
          << seconds << " s in mode " << mode;
      EXPECT_EQ(status, 0);
    }
  }
}

TEST(AbsoluteTime, WhatDoesNotFitIsAnOverflow) {
  // Ten seconds in attoseconds fit 64 bits but not signed ones, so the count is right and still an
  // overflow. Twenty lose 2^64: 2e19 - 18446744073709551616 = 1553255926290448384. With the
  // largest whole second, a fraction of one half rounds up out of range and the next smaller one
  // does not.
  const struct {
    tTime time;
    tTime::tUnit unit;
    u64 count;
    i32 code;
  } kCases[] = {
      {timeAt(10), kAttoseconds, 10'000'000'000'000'000'000U, -50175},
      {timeAt(20), kAttoseconds, 1'553'255'926'290'448'384, -50175},  // wraps to a positive count
      {timeAt(kMost, kHalf), kSeconds, kHalf, -50175},
      {timeAt(kMost, kHalf - 1), kSeconds, kMost, 0},
      {timeAt(kLeast), kSeconds, kHalf, 0},
  };
  for (const auto& [time, unit, count, code] : kCases) {
    i32 status = 0;
    EXPECT_EQ(time.toCount(unit, kNearest, &status), count);
    EXPECT_EQ(status, code) << count;
  }

  i32 status = 0;
  tTime late = timeAt(kMost);
  // Going inwards adds the 2082844800 seconds, which the largest time has no room for.
  tTime::shiftEpoch(tTime::tDirection::kInwards, tTime::tEpoch::k1970, late, &status);
  EXPECT_EQ(std::exchange(status, 0), -50175);
  tInt128 value(3, kHalf);
  tTime::roundToInteger(kUp, tInt128(3), tInt128(0), value, &status);
  EXPECT_EQ(status, -50175);
}

TEST(AbsoluteTime, AnUnknownCodeIsAnErrorButTheRestIsStillDone) {
  // A clean status and a positive code are both replaced by the new error, while a negative one
  // stays.
  for (const i32 held : {0, 7, -7}) {
    std::array<i32, 3> codes{held, held, held};
    // The unknown unit is taken as seconds, and the epoch is still applied: 2082844800 + 5.
    EXPECT_EQ(tTime(5, tTime::tEpoch::k1970, tTime::tUnit{0x36CAD7B8}, &codes[0]), timeAt(2082844805));
    // 1904 is not accepted as an epoch code, but the count goes in unshifted as two minutes.
    EXPECT_EQ(tTime(2, tTime::tEpoch{1904}, kMinutes, &codes[1]), timeAt(120));
    // -170 s is about -2.83 min, so -2 shows that an unknown mode does not round to nearest, which
    // would give -3.
    EXPECT_EQ(static_cast<i64>(timeAt(-170).toCount(kMinutes, tTime::tRounding{5}, &codes[2])), -2);
    for (const i32 code : codes) EXPECT_EQ(code, held < 0 ? held : -50003);
  }
}

TEST(AbsoluteTime, ThePlatformsDateConvertsBothWays) {
  tOSKSysInfo::setTime(1'000'000'000);
  // The simulated clock moves on by exactly a quarter of a second, which is a fraction of 2^62, or
  // kHalf / 2.
  tTimerTimeWasterSleep::sleep(250, ::kMilliseconds, nullptr);
  const tSSTimeValue value = tOSKSysInfo::getTime();
  EXPECT_EQ(tTime(value), timeAt(3'082'844'800, kHalf / 2));
  EXPECT_EQ(tTime(value).toValue().words, value.words);
}

}  // namespace
}  // namespace nKTVIBR100
