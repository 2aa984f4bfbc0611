#pragma once

#include <array>
#include <limits>

#include "platform/os/types.h"

namespace nKTVIBCAPS100 {

// The default is no range at all: no value compares as lying inside it.
struct tRange {
  f64 minimum = std::numeric_limits<f64>::quiet_NaN();
  f64 maximum = std::numeric_limits<f64>::quiet_NaN();

  bool operator==(const tRange&) const = default;
};

// Volts, in steps of 10 dB. The calibration limits of the inputs are keyed by these indices.
inline constexpr std::array<tRange, 9> kInputRanges{{
    {-0.01, 0.01},
    {-0.03162277660168379, 0.03162277660168379},
    {-0.1, 0.1},
    {-0.31622776601683794, 0.31622776601683794},
    {-1, 1},
    {-3.162277660168379, 3.162277660168379},
    {-10, 10},
    {-31.622776601683793, 31.622776601683793},
    {-100, 100},
}};

// Volts. The calibration limits of the outputs are keyed by these indices.
inline constexpr std::array<tRange, 3> kOutputRanges{{{-10, 10}, {-1, 1}, {-0.1, 0.1}}};

// The default range for an index that the table does not have.
constexpr tRange getOutputRange(u32 index) { return index < kOutputRanges.size() ? kOutputRanges[index] : tRange(); }

}  // namespace nKTVIBCAPS100
