#pragma once

#include "primitives/tConfiguredBy.h"
#include "regmap/tRegMapHelperLarx.h"
#include "settings/tAnalogHWTriggerLarxPrimitiveSettings.h"
#include "timing/tTKRHelper.h"

namespace nKTVIBR100 {

// The FPGA's comparison of one input with two levels, which feeds the timing controller's trigger input.
class tAnalogHWTriggerLarx final : public tConfiguredBy<tAnalogHWTriggerLarxPrimitiveSettings> {
 public:
  tAnalogHWTriggerLarx(tRegMapHelperLarx& helper, tTKRHelper& timing) : _helper(helper), _timing(timing) {}

  // Disabling leaves the source, the condition and the levels on the board as they were.
  void commit(tStatus2& status);

 private:
  tRegMapHelperLarx& _helper;
  tTKRHelper& _timing;
};

}  // namespace nKTVIBR100
