#pragma once

#include <cmath>

#include "caps/tCaps.h"
#include "core/conversions.h"

namespace nKTVIBR100 {

// In hertz, with the slack that a rate has for having gone through a tuning word.
constexpr bool isAtMost(f64 frequency, f64 limit) { return frequency - limit <= nKTVIBCAPS100::kRateTolerance; }

// The DDS runs as fast as it may at a power of two times a converter's clock, which a divider then brings down again.
struct tDDSPlan {
  tDDSPlan(f64 converterClock, u32 smallestMultiplier, u32 largestMultiplier, const nKTVIBCAPS100::tTimingCaps& timing)
      : multiplier(smallestMultiplier) {
    while (2 * multiplier <= largestMultiplier && isAtMost(2 * multiplier * converterClock, timing.dividerClock)) {
      multiplier *= 2;
    }
    frequency = multiplier * converterClock;
    tuningWord = truncateTo<u32>(std::ceil(frequency * timing.ddsTuningWordsPerHz));
  }

  u32 multiplier;
  f64 frequency;
  u32 tuningWord;
};

}  // namespace nKTVIBR100
