#pragma once

#include "calibration/tWorkArray.h"

namespace nKTVIBR100 {

class tAIRuntimeManagerQenx;

// Turns readings of a Qenx input into gain and offset words. A failed measurement answers 0.
class tCalibrationMeasurementQenx : public tHeapObject {
 public:
  // The runtime is borrowed.
  tCalibrationMeasurementQenx(tAIRuntimeManagerQenx* aiRuntime, tStatus2& status);

  void setSampleRate(f64 rate, tStatus2& status);
  void setSampleCount(u32 count, tStatus2& status) { _samples.resize(count, status); }

  // What the grounded channel reads, in sample units.
  i32 measureOffset(u32 channel, tStatus2& status);
  // The word that would make the channel read the expected count, where the nominal word is in force.
  f64 measureGain(u32 channel, f64 expected, u32 inputMode, u32 nominal, tStatus2& status);
  // The board is switched only when an acquisition starts, so it takes one to put a channel back on its own input.
  void discardRead(u32 channel, tStatus2& status);

 private:
  static constexpr f64 kFirstRate = 102400;
  static constexpr u32 kFirstSampleCount = 10000;

  tAIRuntimeManagerQenx* _aiRuntime;
  f64 _rate = kFirstRate;
  tWorkArray<i32> _samples;
};

}  // namespace nKTVIBR100
