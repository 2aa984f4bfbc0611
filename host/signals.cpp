/*
 * Reduces one channel of interleaved samples to its mean, its amplitude and its frequency.
 */
#include "host/signals.h"

#include <cmath>
#include <numeric>
#include <vector>

namespace nHost {

tReading analyse(std::span<const i32> samples, const tSampleLayout& layout) {
  std::vector<f64> volts;
  for (std::size_t index = layout.position; index < samples.size(); index += layout.channelCount) {
    volts.push_back(samples[index] * layout.voltsPerUnit);
  }
  if (volts.empty()) return {};
  const auto count = static_cast<f64>(volts.size());
  const f64 mean = std::accumulate(volts.begin(), volts.end(), 0.0) / count;
  for (f64& value : volts) value -= mean;

  std::vector<f64> crossings;
  for (std::size_t index = 1; index < volts.size(); ++index) {
    const f64 before = volts[index - 1];
    const f64 after = volts[index];
    // Interpolates linearly between the two samples: from -1 at index 9 to 3 at index 10, the
    // crossing is at 10 - 3 / 4 = 9.25.
    if (before < 0 && after >= 0) crossings.push_back(static_cast<f64>(index) - after / (after - before));
  }
  // With n crossings there are n - 1 periods, so fewer than two crossings give 0 Hz.
  const f64 periods = static_cast<f64>(crossings.size()) - 1;
  return {.volts = mean,
          .amplitude = std::sqrt(2 * std::inner_product(volts.begin(), volts.end(), volts.begin(), 0.0) / count),
          .hertz = periods > 0 ? layout.rate * periods / (crossings.back() - crossings.front()) : 0};
}

}  // namespace nHost
