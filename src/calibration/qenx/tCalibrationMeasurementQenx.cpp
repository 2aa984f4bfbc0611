#include "calibration/qenx/tCalibrationMeasurementQenx.h"

#include "calibration/calibrationArithmetic.h"
#include "calibration/qenx/inputReaders.h"

namespace nKTVIBR100 {

tCalibrationMeasurementQenx::tCalibrationMeasurementQenx(tAIRuntimeManagerQenx* aiRuntime, tStatus2& status)
    : _aiRuntime(aiRuntime), _samples(kFirstSampleCount, status) {}

void tCalibrationMeasurementQenx::setSampleRate(f64 rate, tStatus2& status) {
  if (status.isNotFatal()) _rate = rate;
}

i32 tCalibrationMeasurementQenx::measureOffset(u32 channel, tStatus2& status) {
  return roundTo<i32>(tOffsetInputReaderQenx(*_aiRuntime, _rate, channel).read(_samples.span(), status));
}

f64 tCalibrationMeasurementQenx::measureGain(u32 channel, f64 expected, u32 inputMode, u32 nominal, tStatus2& status) {
  const f64 mean = tGainInputReaderQenx(*_aiRuntime, _rate, channel, inputMode).read(_samples.span(), status);
  return status.isFatal() ? 0 : expected / mean * nominal;
}

void tCalibrationMeasurementQenx::discardRead(u32 channel, tStatus2& status) {
  tGainInputReaderQenx(*_aiRuntime, _rate, channel, tAIRuntimeManagerQenx::kOnInput).read(_samples.span(), status);
}

}  // namespace nKTVIBR100
