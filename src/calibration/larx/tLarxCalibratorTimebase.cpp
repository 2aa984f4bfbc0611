#include "calibration/larx/tCalibrationLibLarx.h"
#include "calibration/larx/tEEPROMLarxRuntimeManager.h"
#include "calibration/larx/tFPGAUpdatorLarxRuntimeManager.h"
#include "calibration/larx/tLarxCalibrator.h"
#include "calibration/larx/trimSearch.h"
#include "core/iEEPROMCalMap.h"

namespace nKTVIBR100 {

void tLarxCalibrator::adjustTimebase(f64 referenceHertz, tStatus2& status) {
  if (!isReady(status)) return;
  const nKTVIBCAPS100::tTimebaseCalibrationCaps& record = *_caps->calibrationCaps->timebaseCalibration;
  const tWorkArray<f64> work(record.measurementSampleCount, status);
  if (!isWithin(referenceHertz, record.frequencyMin, record.frequencyMax)) {
    kOrigin.raise(status, kErrorFrequencyOutOfRange);
  }
  if (status.isFatal()) return;

  _calibrationLib->setSampleRate(record.measurementRate);
  _calibrationLib->setSampleCount(record.measurementSampleCount, status);
  const auto setTrim = [&](u32 trim) { _fpgaUpdator->writeTimebaseTrim(trim, status); };
  const auto measure = [&] {
    return _calibrationLib->measureTimebase(record.inputChannel, kTenVoltIndex, record.repetitions, work.span(),
                                            status);
  };
  const u32 trim = findTrim(record, referenceHertz, {setTrim, measure}, status);

  // Only the working area has a shadow: an address in the other would go straight to the chip.
  _calibrationMap->setArea(iEEPROMCalMap::kWorkingArea);
  _eeprom->writeU32(_calibrationMap->getTimebaseTrimAddress(), trim, kNotForced, status);
  // A failed attempt writes no trim, so the one that an earlier attempt found is still there to be stored.
  if (status.isNotFatal()) _adjusted.timebase = true;
}

}  // namespace nKTVIBR100
