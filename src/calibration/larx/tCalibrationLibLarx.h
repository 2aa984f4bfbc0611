#pragma once

#include "calibration/tWorkArray.h"

namespace nKTVIBR100 {

class tAIRuntimeManagerLarx;

// Turns readings of a Larx input into gain and offset words and frequencies. A failed acquisition answers 0.
class tCalibrationLibLarx : public tHeapObject {
 public:
  // The runtime is borrowed.
  tCalibrationLibLarx(tAIRuntimeManagerLarx* aiRuntime, tStatus2& /*status*/) : _aiRuntime(aiRuntime) {}

  void setSampleRate(f64 rate) { _sampleRate = rate; }
  void setSampleCount(u32 count, tStatus2& status) { _samples.resize(count, status); }

  // The word that would make the channel read the expected count, where the word `scale` is in force.
  f64 computeGainCorrection(u32 channel, f64 expected, u32 inputMode, u32 rangeIndex, u32 scale, tStatus2& status);
  // The word that cancels what the grounded channel reads.
  i32 computeOffsetCorrection(u32 channel, u32 rangeIndex, tStatus2& status);
  // The frequency of the tone on an input, by the board's clock, in hertz: the median of so many estimates. Estimates
  // that disagree give kErrorFrequencyUnstable along with their median. The sample count must be a power of two, and
  // the work array as long.
  f64 measureTimebase(u32 channel, u32 rangeIndex, u32 repetitions, std::span<f64> work, tStatus2& status);

  // One such estimate, in bins. kErrorFrequencyUnstable when there is no peak.
  static f64 estimatePeak(std::span<const i32> samples, std::span<f64> work, tStatus2& status);
  // In place, for a length that is a power of two: the two-sided spectrum |X[k]|² / n².
  static void computePowerSpectrum(std::span<f64> x, tStatus2& status);
  // In place and unscaled, for a length that is a power of two. Leaves Re X[0] ... Re X[n/2], Im X[n/2-1] ... Im X[1].
  static void realFFT(std::span<f64> values);

 private:
  tAIRuntimeManagerLarx* _aiRuntime;
  f64 _sampleRate = 0;
  tWorkArray<i32> _samples;
};

}  // namespace nKTVIBR100
