#pragma once

#include "primitives/larx/tDividerLarx.h"
#include "settings/tAIDividerLarxPrimitiveSettings.h"

namespace nKTVIBR100 {

class tADCConfigLarx;

// Programming it also waits for the input filters to settle, longer if their clock or their ratio has changed.
class tAIDividerLarx final : public tDividerLarx, public tConfiguredBy<tAIDividerLarxPrimitiveSettings> {
 public:
  tAIDividerLarx(tRegMapHelperLarx& helper, u32 initialDivider, tStatus2& status);

  void setADCConfig(tADCConfigLarx* adc, tStatus2& status);
  void clearADCConfig() { _adc = nullptr; }

 private:
  void waitForSync(tStatus2& status) override;
  void settleAfterSync(tStatus2& status) override;
  void settleWithoutSync(tStatus2& status) override;
  void waitSettled(u32 microseconds, tStatus2& status);

  tADCConfigLarx* _adc = nullptr;
};

}  // namespace nKTVIBR100
