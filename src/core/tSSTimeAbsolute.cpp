/*
 * Converts between counts in some unit and epoch and a fixed-point number of seconds since 1904.
 * Counts coming in are scaled to seconds first and then moved to the 1904 epoch; toCount scales
 * outwards and rounds to an integer. Both table lookups report an unknown key through the status
 * and leave the value unchanged.
 */
#include "core/tSSTimeAbsolute.h"

#include <limits>

namespace nKTVIBR100 {
namespace {

using tUnit = tSSTimeAbsolute::tUnit;
using tEpoch = tSSTimeAbsolute::tEpoch;

// Units in a second, or for the longer units seconds in a unit.
constexpr std::pair<tUnit, i64> kFactors[] = {
    {tUnit::kAttoseconds, 1'000'000'000'000'000'000},
    {tUnit::kFemtoseconds, 1'000'000'000'000'000},
    {tUnit::kPicoseconds, 1'000'000'000'000},
    {tUnit::kNanoseconds, 1'000'000'000},
    {tUnit::kHundredNanoseconds, 10'000'000},
    {tUnit::kMicroseconds, 1'000'000},
    {tUnit::kMilliseconds, 1'000},
    {tUnit::kSeconds, 1},
    {tUnit::kMinutes, 60},
    {tUnit::kHours, 3'600},
    {tUnit::kDays, 86'400},
};

// Negative for 1970, which lies after 1904. Inwards the entry is subtracted, so 0 seconds since
// 1970 becomes 2,082,844,800 seconds since 1904.
constexpr std::pair<tEpoch, i64> kSecondsUntil1904[] = {
    {tEpoch::k1, 60'052'752'000},
    {tEpoch::k1601, 9'561'628'800},
    {tEpoch::k1970, -2'082'844'800},
};

// Null, with an error, for a key that the table lacks.
const i64* lookUp(const auto& table, auto key, i32* status) {
  for (const auto& [candidate, value] : table) {
    if (candidate == key) return &value;
  }
  storeCode(status, kErrorBadUnitOrMode);
  return nullptr;
}

void addWhole(tInt128& value, i64 whole, i32* status) {
  const bool wasNegative = value.isNegative();
  value.add(tInt128(whole));
  // A sum can overflow only when both operands have the same sign, and then its own sign comes out
  // different.
  if (wasNegative == (whole < 0) && value.isNegative() != wasNegative) storeCode(status, kErrorOverflow);
}

}  // namespace

tSSTimeAbsolute::tSSTimeAbsolute(i32 count, tEpoch epoch, tUnit unit, i32* status)
    : tSSTimeAbsolute(count, unit, status) {
  // Must follow the scaling done by the delegated constructor, because the epoch offsets are in
  // seconds.
  shiftEpoch(tDirection::kInwards, epoch, *this, status);
}

tSSTimeAbsolute::tSSTimeAbsolute(i64 count, tUnit unit, i32* status) : tInt128(count) {
  scaleByUnit(tDirection::kInwards, unit, *this, status);
}

tSSTimeAbsolute::tSSTimeAbsolute(const tSSTimeValue& value) {
  assignWords(value.words[3], value.words[2], value.words[1], value.words[0]);
}

u64 tSSTimeAbsolute::toCount(tUnit unit, tRounding mode, i32* status) const {
  using tLimits = std::numeric_limits<i64>;
  tInt128 count = *this;
  scaleByUnit(tDirection::kOutwards, unit, count, status);
  roundToInteger(mode, tInt128(tLimits::max()), tInt128(tLimits::min()), count, status);
  return static_cast<u64>(count.getWhole());
}

void tSSTimeAbsolute::scaleByUnit(tDirection direction, tUnit unit, tInt128& value, i32* status) {
  const i64* found = lookUp(kFactors, unit, status);
  if (found == nullptr) return;
  const tInt128 factor(*found);
  // Relies on the enumerators rising from the shortest unit to the longest. Short units divide
  // inwards, so 1500 ms becomes 1.5 s; long ones multiply, so 90 minutes become 5400 s. Outwards
  // it is the reverse.
  if ((unit > tUnit::kSeconds) != (direction == tDirection::kInwards)) return value.divide(factor);

  // A product can wrap and keep its sign. With a whole factor it is exact, so dividing it back shows every wrap.
  const tInt128 before = value;
  value.multiply(factor);
  tInt128 undone = value;
  undone.divide(factor);
  if (undone != before) storeCode(status, kErrorOverflow);
}

void tSSTimeAbsolute::shiftEpoch(tDirection direction, tEpoch epoch, tInt128& value, i32* status) {
  if (const i64* seconds = lookUp(kSecondsUntil1904, epoch, status)) {
    addWhole(value, direction == tDirection::kInwards ? -*seconds : *seconds, status);
  }
}

void tSSTimeAbsolute::roundToInteger(tRounding mode, const tInt128& maximum, const tInt128& minimum, tInt128& value,
                                     i32* status) {
  constexpr u64 kHalf = u64{1} << 63;
  // In two's complement the whole part is the floor, so all there is to decide is whether to step up from it.
  const u64 fraction = value.getFraction();
  // The right choice for rounding towards zero, and the fallback for an unknown mode: -1.25 has
  // whole part -2 and fraction 0.75, and stepping up gives -1.
  bool up = value.isNegative();
  switch (mode) {
    case tRounding::kNearest:
      // An odd whole part steps up at exactly a half: -2.5 is stored as -3 and a half and becomes
      // -2, while 2.5 stays at 2.
      up = fraction > kHalf || (fraction == kHalf && value.isIntegerPartOdd());
      break;
    case tRounding::kTowardsZero:
      break;
    case tRounding::kUp:
    case tRounding::kDown:
      up = mode == tRounding::kUp;
      break;
    default:
      storeCode(status, kErrorBadUnitOrMode);
  }
  value = tInt128(value.getWhole());
  if (up && fraction != 0) addWhole(value, 1, status);
  // Checked after the step up, which may itself cross the limit. The value is reported but not
  // clamped.
  if (value.isGreater(maximum) || value.isLess(minimum)) storeCode(status, kErrorOverflow);
}

}  // namespace nKTVIBR100
