#pragma once

#include "calibration/tCalibrationManager.h"

namespace nKTVIBR100 {

class iBoardCalibratorQenx;
class tAIRuntimeManagerQenx;
class tCalibrationMeasurementQenx;
class tFPGAUpdatorQenxRuntimeManager;

// On this family, constants that are not yet stored live in the FPGA.
class ZIDERAV_API tCalibrationManagerQenx final : public tBrokerClass<tCalibrationManagerQenx, tCalibrationManager> {
 public:
  static constexpr const char* kClassName = "nKTVIBR100::tCalibrationManagerQenx";

  tCalibrationManagerQenx();
  // The capability record and the map are borrowed; the proxy is copied.
  tCalibrationManagerQenx(const tGUID& device, const nKTVIBCAPS100::tCaps* caps, iEEPROMCalMap* calibrationMap,
                          const nKTWUL120::iDriverProxy* proxy, tStatus2& status);
  // Returns the device to its stored calibration.
  ~tCalibrationManagerQenx() override;

  // A date that no calibration can have had is answered too, with an error.
  tSSTimeValue getLastCalibrationDateAndTime(tCalibrationArea area, tStatus2& status) const override;
  // The family has no sensor.
  f64 getLastCalibrationTemperature(tCalibrationArea area, tStatus2& status) const override;
  u32 getUserDefinedInfoMaxSize(tStatus2& status) override;
  // Takes effect at once, unless an external calibration has constants on trial.
  void restoreLastExternalCalibrationConstants(tStatus2& status) override;

  // The reference is applied to every input.
  ZIDERAV_INTERNAL void adjustAI(f64 referenceVolts, tStatus2& status);

 private:
  ZIDERAV_INTERNAL std::unique_ptr<tEEPROMRuntimeManager> makeEEPROM(tStatus2& status) const override;
  ZIDERAV_INTERNAL void createFamilyHelpers(bool externalCalibration, tStatus2& status) override;
  ZIDERAV_INTERNAL void destroyFamilyHelpers() override;
  ZIDERAV_INTERNAL void runSelfCalibration(tStatus2& status) override;
  ZIDERAV_INTERNAL void finishExternalCalibration(bool store, tStatus2& status) override;

  ZIDERAV_INTERNAL void storeResults(bool external, tStatus2& status);
  ZIDERAV_INTERNAL void loadExternalConstants(tStatus2& status);

  std::unique_ptr<tAIRuntimeManagerQenx> _aiRuntime;
  std::unique_ptr<tFPGAUpdatorQenxRuntimeManager> _fpgaUpdator;
  std::unique_ptr<tCalibrationMeasurementQenx> _measurement;
  std::unique_ptr<iBoardCalibratorQenx> _calibrator;
};

}  // namespace nKTVIBR100
