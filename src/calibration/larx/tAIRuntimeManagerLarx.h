#pragma once

#include "calibration/tAIRuntimeManager.h"
#include "settings/tADCConfigLarxPrimitiveSettings.h"
#include "settings/tAIAOTimingArbitratorLarxPrimitiveSettings.h"
#include "settings/tAIChannelConfigLarxPrimitiveSettings.h"
#include "settings/tAIDecimationFilterPrimitiveSettings.h"
#include "settings/tAIDividerLarxPrimitiveSettings.h"
#include "settings/tAnalogHWTriggerLarxPrimitiveSettings.h"
#include "settings/tDDSLarxPrimitiveSettings.h"

namespace nKTVIBR100 {

class tAIRuntimeManagerLarx final : public tAIRuntimeManager {
 public:
  enum tInputMode : u32 { kOnCalibrationSource = 1, kOnInput = 2 };
  enum tCalibrationSource : u32 { kGround = 0, kReference = 1, kFirstOutput = 2 };

  tAIRuntimeManagerLarx(const std::string& hostName, const tGUID& device, const nKTVIBCAPS100::tCaps* caps,
                        bool externalCalibration, tStatus2& status);

  // Takes effect at the next read, which also puts every other channel back on its input. Those keep their range and
  // field E. The range index is a range code of the channel configuration, 0 to 5.
  void configure(u32 channel, f64 sampleRate, u32 sampleCount, u32 inputMode, u32 rangeIndex, u32 calibrationSource,
                 u32 fieldEValue, tStatus2& status);

 private:
  void specifyConverterChain() override;
  void changeRate(f64 sampleRate, tStatus2& status) override;

  tADCConfigLarxPrimitiveSettings _adc;
  tDDSLarxPrimitiveSettings _dds;
  tAIAOTimingArbitratorLarxPrimitiveSettings _arbitrator;
  tAIDividerLarxPrimitiveSettings _divider;
  tAnalogHWTriggerLarxPrimitiveSettings _trigger;
  tAIDecimationFilterPrimitiveSettings _decimationFilter;
  tAIChannelConfigLarxPrimitiveSettings _channels;
};

}  // namespace nKTVIBR100
