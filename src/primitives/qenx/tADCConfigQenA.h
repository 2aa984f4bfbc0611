#pragma once

#include "core/timers.h"
#include "primitives/tConfiguredBy.h"
#include "primitives/tSupervisorOf.h"
#include "regmap/tRegMapHelperQenA.h"
#include "settings/tADCConfigQenAPrimitiveSettings.h"

namespace nKTVIBR100 {

// The converters' speed mode: 1 oversamples by 256, anything else by 128.
class tADCConfigQenA final : public tConfiguredBy<tADCConfigQenAPrimitiveSettings> {
 public:
  // Resets the converters, and starts the timer for the microseconds in which their clock must not change.
  tADCConfigQenA(tRegMapHelperQenA& helper, tTimerEfficient& settleTimer, u32 initialRatio, u32 settleTime,
                 tStatus2& status);

  void commit(tStatus2& status);

 private:
  tRegMapHelperQenA& _helper;
  bool _isSlowMode;
};

using tADCConfigQenAPrimitiveSupervisor = tCommitOnlySupervisor<tADCConfigQenAPrimitiveSettings, tADCConfigQenA>;

}  // namespace nKTVIBR100
