#pragma once

#include "primitives/larx/tFPGAUpdatorLarx.h"
#include "primitives/tConfiguredBy.h"
#include "regmap/tRegMapHelperLarx.h"
#include "settings/tSettingsOf.h"

namespace nKTVIBR100 {

// What the input and the output channel configuration share: their settings are lists with an entry for each channel,
// and a channel's range decides which calibration constants the FPGA needs.
template <class Settings>
class tChannelConfigLarx : public tConfiguredBy<Settings> {
 protected:
  using tSetter = void (tRegMapHelperLarx::*)(u32 value, u32 channel, tStatus2& status);

  tChannelConfigLarx(u32 channelCount, tRegMapHelperLarx& helper, tFPGAUpdatorLarx& updater, const tOrigin& origin)
      : _channelCount(channelCount), _helper(helper), _updater(updater), _origin(origin) {}

  // Refuses a list that is too short. Answers whether the operation may go on.
  bool accept(tStatus2& status, const auto&... lists) const {
    if (((lists.get().size() < _channelCount) || ...)) _origin.raise(status, kErrorBadParameter);
    return status.isNotFatal();
  }

  void setEach(tSetter setter, const tSetting<tChannelList>& list, tStatus2& status) {
    for (u32 channel = 0; channel < _channelCount; ++channel) (_helper.*setter)(list.get()[channel], channel, status);
  }

  // The calibration map numbers the ranges differently from the settings. A code without a range answers the map's
  // code 5, with an error that keeps it from being loaded.
  u32 toFPGACode(u32 rangeCode, std::span<const u32> fpgaCodes, tStatus2& status) const {
    constexpr u32 kNoRangeFPGACode = 5;
    if (rangeCode < fpgaCodes.size()) return fpgaCodes[rangeCode];
    _origin.raise(status, kErrorUnexpected);
    return kNoRangeFPGACode;
  }

  const u32 _channelCount;
  tRegMapHelperLarx& _helper;
  tFPGAUpdatorLarx& _updater;

 private:
  const tOrigin _origin;
};

}  // namespace nKTVIBR100
