#include "calibration/larx/calibrationTemperature.h"

#include <cmath>

#include "core/conversions.h"

namespace nKTVIBR100 {
namespace {

constexpr tOrigin kOrigin{kComponentName, "tCalibrationManagerLarx"};

constexpr f32 kColdest = -20;
constexpr f32 kHottest = 125;

constexpr f64 kUnitsPerDegree = 10000;
constexpr f64 kDegreesPerUnit = 0.0001;
constexpr f64 kMostUnits = 999999;
constexpr u32 kDigits = 6;
constexpr u32 kBitsPerDigit = 4;
constexpr u32 kDigitMask = (1U << kBitsPerDigit) - 1;
constexpr u32 kNegative = 1U << kDigits * kBitsPerDigit;

}  // namespace

u32 encodeCalibrationTemperature(f32 degrees, tStatus2& status) {
  if (status.isFatal()) return 0;
  if (!(degrees >= kColdest && degrees <= kHottest)) kOrigin.raise(status, kErrorTemperatureOutOfRange);

  u32 units = truncateTo<u32>(std::fmin(std::round(std::abs(degrees * kUnitsPerDegree)), kMostUnits));
  u32 code = degrees < 0 ? kNegative : 0;
  for (u32 digit = 0; digit < kDigits; ++digit, units /= 10) code |= units % 10 << digit * kBitsPerDigit;
  return code;
}

f64 decodeCalibrationTemperature(u32 code, const tStatus2& status) {
  if (status.isFatal()) return 0;
  u32 units = 0;
  for (u32 digit = kDigits; digit-- > 0;) units = units * 10 + (code >> digit * kBitsPerDigit & kDigitMask);
  const f64 magnitude = units * kDegreesPerUnit;
  return (code & kNegative) != 0 ? -magnitude : magnitude;
}

}  // namespace nKTVIBR100
