#pragma once

#include "host/tAcquisition.h"
#include "host/tLarxClock.h"
#include "settings/tADCConfigLarxPrimitiveSettings.h"
#include "settings/tAIChannelConfigLarxPrimitiveSettings.h"
#include "settings/tAIDecimationFilterPrimitiveSettings.h"
#include "settings/tAIDividerLarxPrimitiveSettings.h"
#include "settings/tAnalogHWTriggerLarxPrimitiveSettings.h"

namespace nHost {

// An untriggered acquisition on a Larx board.
class tLarxAcquisition final : public tAcquisition {
 public:
  // The range codes go from 0, for 100 V, to 5 in steps of -10 dB.
  static constexpr u32 k10VoltRange = 2;

  tLarxAcquisition(const tGUID& device, const nKTVIBCAPS100::tCaps& caps, tAcquisitionRequest request, u32 rangeCode,
                   tStatus2& status);

  const f64 voltsPerSampleUnit;

  tADCConfigLarxPrimitiveSettings adc;
  tAIChannelConfigLarxPrimitiveSettings channels;
  tLarxClock clock;
  tAIDividerLarxPrimitiveSettings divider;
  tAIDecimationFilterPrimitiveSettings decimation;
  tAnalogHWTriggerLarxPrimitiveSettings trigger;
};

}  // namespace nHost
