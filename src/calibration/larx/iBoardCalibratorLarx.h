#pragma once

#include "caps/tCaps.h"

namespace nKTVIBR100 {

class iEEPROMCalMap;
class tAIRuntimeManagerLarx;
class tAORuntimeManagerLarx;
class tCalibrationLibLarx;
class tEEPROMLarxRuntimeManager;
class tFPGAUpdatorLarxRuntimeManager;

// Measures a Larx board and works out its constants. The capability record names the class that suits a model. For one
// thread at a time, with the measurement runtimes prepared and the other two open.
//
// New constants go into the EEPROM's shadow, from which the board takes them when it next commits a range. Only
// storeResults writes to the chip.
class ZIDERAV_API iBoardCalibratorLarx : public tBrokerClass<iBoardCalibratorLarx> {
 public:
  static constexpr const char* kClassName = "nKTVIBR100::iBoardCalibratorLarx";

  // All are borrowed. A model without outputs has no AO runtime.
  virtual void initialize(tEEPROMLarxRuntimeManager* eeprom, tFPGAUpdatorLarxRuntimeManager* fpgaUpdator,
                          tAIRuntimeManagerLarx* aiRuntime, tAORuntimeManagerLarx* aoRuntime,
                          tCalibrationLibLarx* calibrationLib, iEEPROMCalMap* calibrationMap,
                          const nKTVIBCAPS100::tCaps* caps, tStatus2& status) = 0;

  // The inputs, then the outputs. Reloads the shadow first, since all of it is going to be stored.
  virtual void selfCalibrate(tStatus2& status) = 0;
  // The reference is applied to every input.
  virtual void adjustAI(f64 referenceVolts, tStatus2& status) = 0;
  // The tone is applied to the input that the capability record names.
  virtual void adjustTimebase(f64 referenceHertz, tStatus2& status) = 0;
  // With neutral constants, the output was set to x volts and measured y. The range code is 5, 3 or 1, for ±10 V, ±1 V
  // and ±0.1 V.
  virtual void adjustAO(u32 channel, f64 x1, f64 y1, f64 x2, f64 y2, u32 rangeCode, tStatus2& status) = 0;
  // Makes them neutral, for every output and range.
  virtual void resetAOConstants(tStatus2& status) = 0;
  // Forgets what has been adjusted, whatever the status holds.
  virtual void clearAdjustFlags(tStatus2& status) = 0;

  // A self-calibration stores the whole shadow in the working area; an external one stores what has been adjusted, in
  // both areas. The temperature is encoded already.
  virtual void storeResults(u64 timeStamp, u32 temperature, bool external, tStatus2& status) = 0;
};

}  // namespace nKTVIBR100
