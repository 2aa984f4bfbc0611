#include "calibration/larx/trimSearch.h"

#include <algorithm>
#include <cmath>

#include "calibration/calibrationArithmetic.h"

namespace nKTVIBR100 {
namespace {

using tRecord = nKTVIBCAPS100::tTimebaseCalibrationCaps;

constexpr tOrigin kOrigin{kComponentName, "tLarxCalibrator"};

// These failures name the quantity at fault, but give no value for it.
void raiseAbout(u32 usageType, i32 code, tStatus2& status) {
  kOrigin.raiseWith(status, code, {{usageType, std::string()}});
}

// The frequency as a straight line over the trim.
struct tLine {
  f64 atZero;
  f64 slope;
};

// Probes near both ends of the trim's range, which must lie on either side of the target.
tLine probeEnds(const tRecord& record, f64 target, const tTrimProbe& probe, tStatus2& status) {
  constexpr f64 kPPM = 1e-6;
  const auto probeInWindow = [&](u32 trim) {
    const f64 hertz = status.isFatal() ? 0 : probe.measureWith(trim);
    if (!isWithin(hertz, record.frequencyMin, record.frequencyMax))
      kOrigin.raise(status, kErrorTimebaseSignalOutOfRange);
    return hertz;
  };
  const u32 highTrim = record.trimMaximum - record.startTrim;
  const f64 steps = highTrim - record.startTrim;
  const f64 lowest = probeInWindow(highTrim);
  const f64 highest = probeInWindow(record.startTrim);

  if (lowest == highest) raiseAbout(kUsageTrimSensitivity, kErrorTimebaseTrimIneffective, status);
  if (!isWithin(target, lowest, highest)) kOrigin.raise(status, kErrorTimebaseSignalOutOfRange);
  if (status.isFatal()) return {};

  // Steps of more than 1 ppm are too coarse.
  const f64 sensitivity = steps * record.trimSensitivity * lowest * kPPM / (highest - lowest);
  if (sensitivity < record.trimSensitivity) raiseAbout(kUsageTrimSensitivity, kErrorTimebaseTrimIneffective, status);

  const f64 slope = (lowest - highest) / steps;
  return {lowest - highTrim * slope, slope};
}

f64 relativeError(f64 target, f64 hertz) { return std::abs(target - hertz) / target; }

// A tie keeps the trim, and a neighbour beyond either end of the range is no candidate.
u32 bestNear(u32 trim, f64 error, const tRecord& record, f64 target, const tTrimProbe& probe) {
  const auto errorWith = [&](u32 neighbour) {
    return neighbour <= record.trimMaximum ? relativeError(target, probe.measureWith(neighbour)) : HUGE_VAL;
  };
  const f64 above = errorWith(trim + 1);
  const f64 below = errorWith(trim - 1);
  if (above < below && above < error) return trim + 1;
  if (below < above && below < error) return trim - 1;
  return trim;
}

}  // namespace

u32 findTrim(const tRecord& record, f64 target, const tTrimProbe& probe, tStatus2& status) {
  const tLine line = probeEnds(record, target, probe, status);
  if (status.isFatal()) return 0;

  u32 trim = truncateTo<u16>((target - line.atZero) / line.slope);
  probe.setTrim(trim);
  for (u32 iteration = 0; iteration < record.iterationLimit && status.isNotFatal(); ++iteration) {
    const f64 hertz = probe.measure();
    if (const f64 error = relativeError(target, hertz); error < record.tolerance) {
      trim = bestNear(trim, error, record, target, probe);
      probe.setTrim(trim);
      return trim;
    }
    // Overshooting either end starts again from the top.
    trim = std::min(static_cast<u16>(trim + roundTo<u32>((target - hertz) / line.slope)), record.trimMaximum);
    probe.setTrim(trim);
  }
  raiseAbout(kUsageIterations, kErrorTimebaseNotConverging, status);
  return 0;
}

}  // namespace nKTVIBR100
