#pragma once

#include "core/tInt128.h"
#include "platform/os/timeServices.h"

namespace nKTVIBR100 {

// A moment, as seconds since 1904-01-01 00:00:00. Unlike the rest of the module, these operations run whatever the
// status holds, and merge their code into it; it may be left out.
class ZIDERAV_API tSSTimeAbsolute : public tInt128 {
 public:
  enum class tUnit : u32 {
    kAttoseconds = 0x36CAD7B7,
    kFemtoseconds = 0x36CAD7BA,
    kPicoseconds = 0x36CAD7BD,
    kNanoseconds = 0x36CAD7C0,
    kHundredNanoseconds = 0x36CAD7C2,
    kMicroseconds = 0x36CAD7C3,
    kMilliseconds = 0x36CAD7C6,
    kSeconds = 0x36CAD7C9,
    kMinutes = 0x36CAD7CB,
    kHours = 0x36CAD7CD,
    kDays = 0x36CAD7CF,
  };
  // The first of January of that year, in the Gregorian calendar.
  enum class tEpoch : u32 { k1 = 1, k1601 = 1601, k1970 = 1970 };
  // A half goes to the even neighbour.
  enum class tRounding : u32 { kNearest = 1, kTowardsZero = 2, kUp = 3, kDown = 4 };
  // Inwards is from the given unit or epoch to seconds since 1904.
  enum class tDirection : u32 { kInwards = 1, kOutwards = 2 };

  tSSTimeAbsolute() = default;
  tSSTimeAbsolute(i32 count, tEpoch epoch, tUnit unit, i32* status = nullptr);
  tSSTimeAbsolute(i64 count, tUnit unit, i32* status = nullptr);
  explicit tSSTimeAbsolute(const tSSTimeValue& value);

  tSSTimeValue toValue() const { return {getWords()}; }
  // Units since 1904, as the bits of a signed count.
  u64 toCount(tUnit unit, tRounding mode, i32* status = nullptr) const;

  // An unknown unit or epoch leaves the value alone, and an unknown mode truncates it; each is kErrorBadUnitOrMode.
  // A result that does not fit wraps, with kErrorOverflow.
  static void scaleByUnit(tDirection direction, tUnit unit, tInt128& value, i32* status);
  static void shiftEpoch(tDirection direction, tEpoch epoch, tInt128& value, i32* status);
  static void roundToInteger(tRounding mode, const tInt128& maximum, const tInt128& minimum, tInt128& value,
                             i32* status);
};

}  // namespace nKTVIBR100
