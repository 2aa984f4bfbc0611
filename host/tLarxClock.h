#pragma once

#include "caps/tCaps.h"
#include "core/names.h"
#include "host/tTask.h"
#include "settings/tAIAOTimingArbitratorLarxPrimitiveSettings.h"
#include "settings/tDDSLarxPrimitiveSettings.h"

namespace nHost {

// A Larx task's sample clock: the board's one DDS, divided by a power of two. The first task to commit tunes the DDS;
// for a second one the arbitrator looks for a divider, and fails with kErrorRateConflict if none gives its rate.
struct tLarxClock {
  enum tPath : u32 { kInput = 1, kOutput = 2 };

  // Adds the DDS, the path's divider and the arbitrator that commits the two.
  template <class DividerSettings>
  void addTo(tTask& task, DividerSettings& divider, const char* dividerName, tStatus2& status);

  // Each sample takes `ratio` clocks of the converter, times the output's interpolation factor.
  void setRate(const nKTVIBCAPS100::tTimingCaps& caps, tPath path, f64 rate, u32 ratio, u32 interpolation = 1);

  tDDSLarxPrimitiveSettings dds;
  tAIAOTimingArbitratorLarxPrimitiveSettings arbitrator;
};

template <class DividerSettings>
void tLarxClock::addTo(tTask& task, DividerSettings& divider, const char* dividerName, tStatus2& status) {
  arbitrator.ddsPrimitiveID = task.add(dds, kDDSLarxName, status);
  divider.ddsPrimitiveID = arbitrator.ddsPrimitiveID.get();
  arbitrator.dividerPrimitiveID = task.add(divider, dividerName, status);
  task.add(arbitrator, kAIAOTimingArbitratorLarxName, status);
}

}  // namespace nHost
