#pragma once

#include <span>

#include "platform/os/types.h"

namespace nHost {

// What one of the interleaved channels of an acquisition saw.
struct tReading {
  f64 volts = 0;      // the mean
  f64 amplitude = 0;  // of a sine with the same power
  f64 hertz = 0;      // from the first to the last rising crossing of the mean
};

struct tSampleLayout {
  f64 voltsPerUnit;
  f64 rate;
  std::size_t channelCount = 1;
  std::size_t position = 0;  // of the channel within a scan
};

tReading analyse(std::span<const i32> samples, const tSampleLayout& layout);

}  // namespace nHost
