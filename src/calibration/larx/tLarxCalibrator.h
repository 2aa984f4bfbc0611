#pragma once

#include <span>

#include "calibration/calibrationArithmetic.h"
#include "calibration/larx/iBoardCalibratorLarx.h"

namespace nKTVIBR100 {

// The calibrator of both Larx models. Ranges go by the codes of the calibration map: 5 is ±10 V, and each step up
// amplifies by 10 dB.
class tLarxCalibrator final : public tBrokerClass<tLarxCalibrator, iBoardCalibratorLarx> {
 public:
  static constexpr const char* kClassName = "nKTVIBR100::tLarxCalibrator";

  void initialize(tEEPROMLarxRuntimeManager* eeprom, tFPGAUpdatorLarxRuntimeManager* fpgaUpdator,
                  tAIRuntimeManagerLarx* aiRuntime, tAORuntimeManagerLarx* aoRuntime,
                  tCalibrationLibLarx* calibrationLib, iEEPROMCalMap* calibrationMap, const nKTVIBCAPS100::tCaps* caps,
                  tStatus2& status) override;
  void selfCalibrate(tStatus2& status) override;
  void adjustAI(f64 referenceVolts, tStatus2& status) override;
  void adjustTimebase(f64 referenceHertz, tStatus2& status) override;
  void adjustAO(u32 channel, f64 x1, f64 y1, f64 x2, f64 y2, u32 rangeCode, tStatus2& status) override;
  void resetAOConstants(tStatus2& status) override;
  void clearAdjustFlags(tStatus2& /*status*/) override { _adjusted = {}; }
  void storeResults(u64 timeStamp, u32 temperature, bool external, tStatus2& status) override;

 private:
  static constexpr tOrigin kOrigin{kComponentName, "tLarxCalibrator"};

  static constexpr u32 kFirstAICode = 3;
  static constexpr u32 kTenVoltCode = 5;
  static constexpr u32 kTenVoltIndex = kTenVoltCode - kFirstAICode;
  // The inputs from this one on have a reference of their own.
  static constexpr u32 kSecondPairChannel = 2;

  const nKTVIBCAPS100::tAICalibrationCaps& aiRecord() const { return *_caps->calibrationCaps->aiCalibration; }
  const nKTVIBCAPS100::tAOCalibrationCaps& aoRecord() const { return *_caps->calibrationCaps->aoCalibration; }
  u32 inputCount() const { return _caps->aiCaps->aiChannelCount; }
  bool hasSecondReference() const { return inputCount() > kSecondPairChannel; }

  // Both raise kErrorNullPointer for a collaborator that is missing.
  bool isReady(tStatus2& status) const;
  bool isReadyForAO(tStatus2& status) const;

  static f64 rangeFactor(u32 rangeCode);
  // What the gain reader should answer for a voltage.
  f64 scaleForGain(f32 volts, u32 rangeCode) const;
  // Volts on the ±10 V range.
  f64 rawToVolts(f64 counts) const;
  f64 averageSamples(std::span<const i32> samples, tStatus2& status) const;
  void writeConstant(u32 direction, u32 kind, u32 channel, u32 rangeCode, u32 word, tStatus2& status);
  void copyConstant(u32 direction, u32 kind, u32 channel, u32 fromCode, u32 toCode, tStatus2& status);
  f32 measureReference(u32 channel, u32 count, f64 rate, tStatus2& status);
  void recordReferences(tStatus2& status);
  void commitAdjusted(tStatus2& status);

  // The inputs. A second reference of 0 means that all channels see the first.
  void selfCalibrateAI(tStatus2& status);
  f32 readStoredReference(u32 address, tStatus2& status);
  void resetConverters(tStatus2& status);
  void calibrateInputs(f32 reference, f32 secondReference, u32 inputMode, tPass pass, tStatus2& status);
  void calibrateOffset(u32 rangeCode, tPass pass, tStatus2& status);
  void calibrateGain(u32 rangeCode, f32 reference, u32 inputMode, tPass pass, tStatus2& status, f32 secondReference);
  void spreadGains(tStatus2& status);

  // The outputs.
  void selfCalibrateAO(tStatus2& status);
  void calibrateOutput(u32 channel, u32 rangeCode, tPass pass, std::span<i32> buffer, tStatus2& status);
  f64 loopBack(u32 channel, i32 level, u32 rangeCode, std::span<i32> buffer, tStatus2& status);
  void writeAOOffset(u32 channel, u32 rangeCode, f64 correction, tStatus2& status);

  tEEPROMLarxRuntimeManager* _eeprom = nullptr;
  tFPGAUpdatorLarxRuntimeManager* _fpgaUpdator = nullptr;
  tAIRuntimeManagerLarx* _aiRuntime = nullptr;
  tAORuntimeManagerLarx* _aoRuntime = nullptr;
  tCalibrationLibLarx* _calibrationLib = nullptr;
  iEEPROMCalMap* _calibrationMap = nullptr;
  const nKTVIBCAPS100::tCaps* _caps = nullptr;

  // The parts of the shadow that an external calibration has good new values for.
  struct {
    bool ai;
    bool ao;
    bool timebase;
  } _adjusted{};
};

}  // namespace nKTVIBR100
