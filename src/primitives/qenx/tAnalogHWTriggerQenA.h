#pragma once

#include "primitives/tConfiguredBy.h"
#include "regmap/tRegMapHelperQenA.h"
#include "settings/tAnalogHWTriggerQenAPrimitiveSettings.h"
#include "timing/tTKRHelper.h"

namespace nKTVIBR100 {

// Compares one input with two levels, for the timing controller's trigger input.
class tAnalogHWTriggerQenA final : public tConfiguredBy<tAnalogHWTriggerQenAPrimitiveSettings> {
 public:
  tAnalogHWTriggerQenA(tRegMapHelperQenA& helper, tTKRHelper& timing) : _helper(helper), _timing(timing) {}

  // The trigger stays as programmed until another commit changes it.
  void commit(tStatus2& status);

 private:
  tRegMapHelperQenA& _helper;
  tTKRHelper& _timing;
};

}  // namespace nKTVIBR100
