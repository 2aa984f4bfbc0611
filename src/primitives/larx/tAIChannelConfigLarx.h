#pragma once

#include "primitives/larx/tChannelConfigLarx.h"
#include "settings/tAIChannelConfigLarxPrimitiveSettings.h"

namespace nKTVIBR100 {

// The front end of each input, and the calibration constants that go with its range.
class tAIChannelConfigLarx final : public tChannelConfigLarx<tAIChannelConfigLarxPrimitiveSettings> {
 public:
  tAIChannelConfigLarx(u32 channelCount, tRegMapHelperLarx& helper, tFPGAUpdatorLarx& updater, tStatus2& status);

  // The front ends switch at the very end, so a refused entry leaves them all as they were.
  void commit(tStatus2& status);
};

}  // namespace nKTVIBR100
