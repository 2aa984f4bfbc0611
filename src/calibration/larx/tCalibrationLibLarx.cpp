#include "calibration/larx/tCalibrationLibLarx.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

#include "calibration/calibrationArithmetic.h"
#include "calibration/larx/inputReaders.h"

namespace nKTVIBR100 {
namespace {

constexpr tOrigin kOrigin{kComponentName, "tCalibrationLibLarx"};

// The bins at either end, where an offset or an alias would pass for a tone.
constexpr std::size_t kGuardBins = 10;
// Between the largest and the smallest estimate, relative.
constexpr f64 kMostSpread = 1e-5;

// A Hann window over the whole block. Leaves halves of a converter count, scaled by integer division as the readers
// scale theirs.
void applyHannWindow(std::span<const i32> samples, std::span<f64> windowed) {
  constexpr i32 kHalfCount = (1 << tInputReaderLarx::kCountShift) / 2;
  const auto last = static_cast<f64>(std::max<std::size_t>(samples.size() - 1, 1));
  for (std::size_t j = 0; j < samples.size(); ++j) {
    const i32 halves = samples[j] / kHalfCount;
    windowed[j] = (0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<f64>(j) / last)) * halves;
  }
}

// Under a Hann window, the ratio of a peak to its larger neighbour tells how far towards that one the tone lies.
f64 interpolatePeak(f64 left, f64 peak, f64 right) {
  if (left == right) return 0;
  const f64 ratio = peak / std::max(left, right);
  const f64 shift = (2 - ratio) / (ratio + 1);
  return left > right ? -shift : shift;
}

}  // namespace

f64 tCalibrationLibLarx::computeGainCorrection(u32 channel, f64 expected, u32 inputMode, u32 rangeIndex, u32 scale,
                                               tStatus2& status) {
  const tGainInputReaderLarx reader(*_aiRuntime, _sampleRate, channel, inputMode);
  const f64 mean = reader.read(_samples.span(), rangeIndex, status);
  if (mean == 0) kOrigin.raise(status, kErrorZeroGainReading);
  return status.isFatal() ? 0 : expected / mean * scale;
}

i32 tCalibrationLibLarx::computeOffsetCorrection(u32 channel, u32 rangeIndex, tStatus2& status) {
  const tOffsetInputReaderLarx reader(*_aiRuntime, _sampleRate, channel);
  return roundTo<i32>(-reader.read(_samples.span(), rangeIndex, status));
}

f64 tCalibrationLibLarx::measureTimebase(u32 channel, u32 rangeIndex, u32 repetitions, std::span<f64> work,
                                         tStatus2& status) {
  if (repetitions == 0) kOrigin.raise(status, kErrorFrequencyUnstable);
  const tGainInputReaderLarx reader(*_aiRuntime, _sampleRate, channel, tAIRuntimeManagerLarx::kOnInput);
  const std::span<i32> samples = _samples.span();
  const tWorkArray<f64> room(repetitions, status);
  const std::span<f64> estimates = room.span();

  for (f64& estimate : estimates) {
    reader.read(samples, rangeIndex, status);
    estimate = estimatePeak(samples, work, status);
  }
  if (status.isFatal()) return 0;

  std::sort(estimates.begin(), estimates.end());
  const f64 spread = (estimates.back() - estimates.front()) / estimates.back();
  if (!isWithin(spread, 0, kMostSpread)) kOrigin.raise(status, kErrorFrequencyUnstable);
  return estimates[repetitions / 2] * _sampleRate / static_cast<f64>(samples.size());
}

f64 tCalibrationLibLarx::estimatePeak(std::span<const i32> samples, std::span<f64> work, tStatus2& status) {
  if (!std::has_single_bit(samples.size()) || work.size() < samples.size()) kOrigin.raise(status, kErrorUnexpected);
  if (status.isFatal()) return 0;

  const std::span<f64> power = work.first(samples.size());
  applyHannWindow(samples, power);
  computePowerSpectrum(power, status);

  std::size_t peak = 0;
  f64 highest = 0;
  for (std::size_t k = kGuardBins; k + kGuardBins < power.size() / 2; ++k) {
    if (power[k] > highest) {
      highest = power[k];
      peak = k;
    }
  }
  if (peak == 0) {
    kOrigin.raise(status, kErrorFrequencyUnstable);
    return 0;
  }
  return static_cast<f64>(peak) +
         interpolatePeak(std::sqrt(power[peak - 1]), std::sqrt(highest), std::sqrt(power[peak + 1]));
}

void tCalibrationLibLarx::computePowerSpectrum(std::span<f64> x, tStatus2& status) {
  if (status.isFatal()) return;
  const std::size_t n = x.size();
  if (!std::has_single_bit(n)) return kOrigin.raise(status, kErrorUnexpected);

  realFFT(x);
  const f64 norm = 1 / (static_cast<f64>(n) * static_cast<f64>(n));
  // The first bin and the middle one are real.
  x[0] *= x[0] * norm;
  if (n > 1) x[n / 2] *= x[n / 2] * norm;
  for (std::size_t k = 1; k < n / 2; ++k) {
    f64& real = x[k];
    f64& imaginary = x[n - k];
    real = imaginary = (real * real + imaginary * imaginary) * norm;
  }
}

}  // namespace nKTVIBR100
