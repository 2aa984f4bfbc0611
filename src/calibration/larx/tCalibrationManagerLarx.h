#pragma once

#include <bitset>

#include "calibration/tCalibrationManager.h"

namespace nKTVIBR100 {

class iBoardCalibratorLarx;
class tAIRuntimeManagerLarx;
class tAORuntimeManagerLarx;
class tCalibrationLibLarx;
class tFPGAUpdatorLarxRuntimeManager;

// On this family, constants that are not yet stored live in the EEPROM's shadow. Opening an external calibration makes
// the outputs' constants neutral, so that the caller can measure the outputs as they are.
class ZIDERAV_API tCalibrationManagerLarx final : public tBrokerClass<tCalibrationManagerLarx, tCalibrationManager> {
 public:
  static constexpr const char* kClassName = "nKTVIBR100::tCalibrationManagerLarx";

  tCalibrationManagerLarx();
  // The capability record and the map are borrowed; the proxy is copied.
  tCalibrationManagerLarx(const tGUID& device, const nKTVIBCAPS100::tCaps* caps, iEEPROMCalMap* calibrationMap,
                          const nKTWUL120::iDriverProxy* proxy, tStatus2& status);
  // Returns the device to its stored calibration.
  ~tCalibrationManagerLarx() override;

  // Whatever the area holds.
  tSSTimeValue getLastCalibrationDateAndTime(tCalibrationArea area, tStatus2& status) const override;
  f64 getLastCalibrationTemperature(tCalibrationArea area, tStatus2& status) const override;
  // The constants take effect at the next commit of a channel, and the trim when the manager ends. An external
  // calibration keeps the constants that it has on trial.
  void restoreLastExternalCalibrationConstants(tStatus2& status) override;

  // The reference is applied to every input.
  ZIDERAV_INTERNAL void adjustAI(f64 referenceVolts, tStatus2& status);
  // The tone is applied to input 0.
  ZIDERAV_INTERNAL void adjustTimebase(f64 referenceHertz, tStatus2& status);
  // The output was set to x volts and measured y, at a gain of 0, -20 or -40 dB. From the first call on, a close gives
  // kErrorAOAdjustmentIncomplete until every output has been tried at every gain; a commit, until the latest try of
  // each has succeeded.
  ZIDERAV_INTERNAL void adjustAO(u32 channel, f64 x1, f64 y1, f64 x2, f64 y2, f64 gainInDecibels, tStatus2& status);

 private:
  static constexpr std::size_t kOutputs = 2;
  // A flag for each range of each output.
  using tAOPairs = std::bitset<nKTVIBCAPS100::kOutputRanges.size() * kOutputs>;

  struct tAOProgress {
    bool hasBegun = false;
    tAOPairs tried;
    tAOPairs adjusted;
  };

  ZIDERAV_INTERNAL std::unique_ptr<tEEPROMRuntimeManager> makeEEPROM(tStatus2& status) const override;
  ZIDERAV_INTERNAL void createFamilyHelpers(bool externalCalibration, tStatus2& status) override;
  ZIDERAV_INTERNAL void destroyFamilyHelpers() override;
  ZIDERAV_INTERNAL void runSelfCalibration(tStatus2& status) override;
  ZIDERAV_INTERNAL void startExternalCalibration(tStatus2& status) override;
  ZIDERAV_INTERNAL void checkMayClose(bool commit, tStatus2& status) const override;
  ZIDERAV_INTERNAL void finishExternalCalibration(bool store, tStatus2& status) override;

  // An adjustment with the AI runtime prepared and the FPGA updater open. The work may prepare the AO runtime.
  ZIDERAV_INTERNAL void adjustWithInputs(tStatus2& status, const tWork& work);
  ZIDERAV_INTERNAL void adjustAOPair(u32 channel, f64 x1, f64 y1, f64 x2, f64 y2, f64 gainInDecibels, tStatus2& status);
  ZIDERAV_INTERNAL void storeResults(bool external, tStatus2& status);

  std::unique_ptr<tAIRuntimeManagerLarx> _aiRuntime;
  std::unique_ptr<tAORuntimeManagerLarx> _aoRuntime;  // null on a model without outputs
  std::unique_ptr<tFPGAUpdatorLarxRuntimeManager> _fpgaUpdator;
  std::unique_ptr<tCalibrationLibLarx> _calibrationLib;
  std::unique_ptr<iBoardCalibratorLarx> _calibrator;
  tAOProgress _ao;
};

}  // namespace nKTVIBR100
