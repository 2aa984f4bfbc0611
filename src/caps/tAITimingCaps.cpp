/*
 * Translates converter ratios and interpolation factors into ranges of sample rates, and works out
 * how long a converter needs to settle.
 */
#include "caps/tCaps.h"
#include "core/conversions.h"

namespace nKTVIBCAPS100 {

constexpr nKTZEK100::tOrigin kOrigin{kComponentName, "tAITimingCaps"};

tRange tAITimingCaps::getAITimingRange(const tConverterCaps* converter, u32 ratio, tStatus2& status) const {
  if (converter == nullptr) {
    kOrigin.raise(status, nKTVIBR100::kErrorNullPointer, 40);
    return {};
  }
  const f64 upperRate = converter->lowRatioUpperRate;
  if (status.isNotFatal()) {
    // With minRate 1000, speedThreshold 50000, lowRatioUpperRate 100000 and maxRate 200000, the
    // three ratios give 1000 to 50000, 50000 to 100000 and 100000 to 200000.
    if (ratio == converter->ratioAtOrBelowThreshold) return {minRate, converter->speedThreshold};
    if (ratio == converter->ratioAboveThreshold) {
      return {converter->speedThreshold, upperRate == kNoUpperRate ? maxRate : upperRate};
    }
  }
  return {upperRate, maxRate};
}

tRange tAITimingCaps::getSampleRateRangeForOversampling(u32 ratio, tStatus2& status) {
  constexpr tRange kFastest{102400, 204800};
  // Factor times rate stays within 102400 to 204800, as in 2 x 51200 and 64 x 3200. The last row
  // starts at 1000 instead of 800.
  constexpr std::pair<u32, tRange> kSlower[] = {
      {2, {51200, 102400}}, {4, {25600, 51200}}, {8, {12800, 25600}}, {16, {6400, 12800}},
      {32, {3200, 6400}},   {64, {1600, 3200}},  {128, {1000, 1600}},
  };
  if (status.isFatal()) return kFastest;
  for (const auto& [factor, rates] : kSlower) {
    if (factor == ratio) return rates;
  }
  return kFastest;
}

u32 computeSettleTimeMicroseconds(const tConverterCaps& converter, f64 rate) {
  constexpr f64 kMicrosecondsPerSecond = 1e6;
  constexpr f64 kMargin = 1000;
  // A delay of 64 samples at 51200 per second gives 1250 + 1000 = 2250. The rate must not be 0.
  return nKTVIBR100::truncateTo<u32>(converter.settleDelay / rate * kMicrosecondsPerSecond + kMargin);
}

}  // namespace nKTVIBCAPS100
