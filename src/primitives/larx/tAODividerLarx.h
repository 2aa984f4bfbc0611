#pragma once

#include "primitives/larx/tDividerLarx.h"
#include "settings/tAODividerLarxPrimitiveSettings.h"

namespace nKTVIBR100 {

// Programming it waits only when it synchronises.
class tAODividerLarx final : public tDividerLarx, public tConfiguredBy<tAODividerLarxPrimitiveSettings> {
 public:
  tAODividerLarx(tRegMapHelperLarx& helper, u32 initialDivider, tStatus2& status);

  // Lets the last samples through the output's filters.
  void settleOnStop(tStatus2& status);

 private:
  void waitForSync(tStatus2& status) override;
  void settleAfterSync(tStatus2& status) override;
  void waitSettled(u32 microseconds, i32 errorCode, tStatus2& status);
};

}  // namespace nKTVIBR100
