#pragma once

#include "caps/tCaps.h"

namespace nKTVIBR100 {

class iEEPROMCalMap;
class tAIRuntimeManagerQenx;
class tCalibrationMeasurementQenx;
class tEEPROMQenxRuntimeManager;
class tFPGAUpdatorQenxRuntimeManager;

// Measures a Qenx board and works out its constants. The capability record names the class that suits a model. For one
// thread at a time, with the AI runtime prepared and the other two open.
class ZIDERAV_API iBoardCalibratorQenx : public tBrokerClass<iBoardCalibratorQenx> {
 public:
  static constexpr const char* kClassName = "nKTVIBR100::iBoardCalibratorQenx";

  // All are borrowed.
  virtual void initialize(tEEPROMQenxRuntimeManager* eeprom, tFPGAUpdatorQenxRuntimeManager* fpgaUpdator,
                          tAIRuntimeManagerQenx* aiRuntime, tCalibrationMeasurementQenx* measurement,
                          iEEPROMCalMap* calibrationMap, const nKTVIBCAPS100::tCaps* caps, tStatus2& status) = 0;

  // These two leave the new words in the FPGA. When a channel fails, those before it have new words and those after it
  // neutral ones.
  virtual void selfCalibrate(tStatus2& status) = 0;
  // The reference is applied to every input.
  virtual void adjustAI(f64 referenceVolts, tStatus2& status) = 0;

  // Copies the FPGA's words into the working area; for an external calibration also into the external area, with the
  // board's reference as it reads now. Opens the FPGA updater, and leaves it closed.
  virtual void storeResults(u32 timeStampLow, u32 timeStampHigh, f32 temperature, bool external, tStatus2& status) = 0;
};

}  // namespace nKTVIBR100
