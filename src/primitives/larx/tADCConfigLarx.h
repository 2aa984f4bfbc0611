#pragma once

#include "core/timers.h"
#include "primitives/tConfiguredBy.h"
#include "primitives/tSupervisorOf.h"
#include "regmap/tRegMapHelperLarx.h"
#include "settings/tADCConfigLarxPrimitiveSettings.h"

namespace nKTVIBR100 {

// The converters' oversampling ratio.
class tADCConfigLarx final : public tConfiguredBy<tADCConfigLarxPrimitiveSettings> {
 public:
  // Resets the converters, which takes about a second, and then starts the timer for the microseconds in which their
  // clock must not change.
  tADCConfigLarx(tRegMapHelperLarx& helper, tTimerEfficient& settleTimer, u32 initialRatio, u32 resetTime,
                 tStatus2& status);

  void commit(tStatus2& status);
  // Whether the ratio has changed since this was last asked.
  bool takeRatioChange() { return std::exchange(_hasRatioChanged, false); }

 private:
  void resetAndWait(u32 resetTime, tStatus2& status);

  tRegMapHelperLarx& _helper;
  u32 _currentRatio;
  bool _hasRatioChanged = false;
};

using tADCConfigLarxPrimitiveSupervisor = tCommitOnlySupervisor<tADCConfigLarxPrimitiveSettings, tADCConfigLarx>;

}  // namespace nKTVIBR100
