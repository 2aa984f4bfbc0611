#pragma once

#include "calibration/tAIRuntimeManager.h"
#include "settings/tADCConfigQenAPrimitiveSettings.h"
#include "settings/tAIChannelConfigQenAPrimitiveSettings.h"
#include "settings/tAnalogHWTriggerQenAPrimitiveSettings.h"
#include "settings/tDDSQenAPrimitiveSettings.h"

namespace nKTVIBR100 {

class tAIRuntimeManagerQenx final : public tAIRuntimeManager {
 public:
  enum tInputMode : u32 { kOnInput = 0, kOnCalibrationSource = 1 };
  enum tCalibrationSource : u32 { kGround = 0, kReference = 1 };

  tAIRuntimeManagerQenx(const std::string& hostName, const tGUID& device, const nKTVIBCAPS100::tCaps* caps,
                        bool externalCalibration, tStatus2& status);

  // Takes effect at the next read, which also puts every other channel back on its input.
  void configure(u32 channel, f64 sampleRate, u32 sampleCount, u32 inputMode, u32 calibrationSource, tStatus2& status);

 private:
  void specifyConverterChain() override;
  void changeRate(f64 sampleRate, tStatus2& status) override;

  tADCConfigQenAPrimitiveSettings _adc;
  tDDSQenAPrimitiveSettings _dds;
  tAnalogHWTriggerQenAPrimitiveSettings _trigger;
  tAIChannelConfigQenAPrimitiveSettings _channels;
};

}  // namespace nKTVIBR100
