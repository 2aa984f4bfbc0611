#pragma once

#include "primitives/larx/tChannelConfigLarx.h"
#include "settings/tAOChannelConfigLarxPrimitiveSettings.h"

namespace nKTVIBR100 {

// The output stages. Each has one range while it runs and another while it is stopped.
class tAOChannelConfigLarx final : public tChannelConfigLarx<tAOChannelConfigLarxPrimitiveSettings> {
 public:
  tAOChannelConfigLarx(u32 outputCount, tRegMapHelperLarx& helper, tFPGAUpdatorLarx& updater)
      : tChannelConfigLarx(outputCount, helper, updater, {kComponentName, "tAOChannelConfigLarx"}) {}

  void commit(tStatus2& status);
  void start(tStatus2& status);
  // The calibration constants stay those of the range that ran.
  void stop(tStatus2& status);

 private:
  void setFieldB(const tSetting<tChannelList>& values, bool wait, tStatus2& status);
};

}  // namespace nKTVIBR100
