/*
 * Declares the Qenx acquisition, which adds its own converter, channel, DDS and trigger settings
 * to the common timing and data path.
 */
#pragma once

#include "caps/tCaps.h"
#include "host/tAcquisition.h"
#include "settings/tADCConfigQenAPrimitiveSettings.h"
#include "settings/tAIChannelConfigQenAPrimitiveSettings.h"
#include "settings/tAnalogHWTriggerQenAPrimitiveSettings.h"
#include "settings/tDDSQenAPrimitiveSettings.h"

namespace nHost {

// An untriggered acquisition on a Qenx board.
class tQenxAcquisition final : public tAcquisition {
 public:
  // 2^30 sample units are 10 V, so an i32 reaches to about 20 V either way, twice the range.
  static constexpr f64 kVoltsPerSampleUnit = 10.0 / (1 << 30);

  tQenxAcquisition(const tGUID& device, const nKTVIBCAPS100::tCaps& caps, tAcquisitionRequest request,
                   tStatus2& status);

  tADCConfigQenAPrimitiveSettings adc;
  tAIChannelConfigQenAPrimitiveSettings channels;
  tDDSQenAPrimitiveSettings dds;
  tAnalogHWTriggerQenAPrimitiveSettings trigger;
};

}  // namespace nHost
