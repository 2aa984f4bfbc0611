#pragma once

#include "primitives/tConfiguredBy.h"
#include "regmap/tRegMapHelperQenA.h"
#include "settings/tAIChannelConfigQenAPrimitiveSettings.h"

namespace nKTVIBR100 {

// The four switches that each input has, among them its enable and its way to the calibration source.
class tAIChannelConfigQenA final : public tConfiguredBy<tAIChannelConfigQenAPrimitiveSettings> {
 public:
  tAIChannelConfigQenA(u32 channelCount, tRegMapHelperQenA& helper) : _channelCount(channelCount), _helper(helper) {}

  void commit(tStatus2& status);

 private:
  u32 _channelCount;
  tRegMapHelperQenA& _helper;
};

}  // namespace nKTVIBR100
