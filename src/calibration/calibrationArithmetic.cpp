#include "calibration/calibrationArithmetic.h"

#include <cmath>

namespace nKTVIBR100 {

using nKTVIBCAPS100::tAICalibrationCaps;
using nKTVIBCAPS100::tCalibrationLimit;

f64 voltsToCounts(f64 volts, u32 bits) {
  constexpr f64 kSpansPerVolt = 0.05;
  return std::ldexp(volts, static_cast<int>(bits)) * kSpansPerVolt;
}

bool isOffsetWordWithin(const tCalibrationLimit& limit, i32 word) {
  constexpr f64 kLimitUnitsPerStep = 10 * 0x1p-23;
  return isStrictlyWithin(word * kLimitUnitsPerStep, -limit.offsetLimit, limit.offsetLimit);
}

bool isGainWordWithin(const tCalibrationLimit& limit, f64 word, u32 nominal) {
  const f64 margin = limit.gainLimit * kPercent;
  return word >= 0 &&
         isStrictlyWithin(std::trunc(word), std::trunc((1 - margin) * nominal), std::trunc((1 + margin) * nominal));
}

bool isPlausibleReference(const tAICalibrationCaps& record, f64 volts) {
  return isWithin(volts, record.referenceMin, record.referenceMax);
}

bool isUsableForAdjustment(const tAICalibrationCaps& record, f64 volts) {
  return isWithin(volts, record.limitLow, record.limitHigh);
}

}  // namespace nKTVIBR100
