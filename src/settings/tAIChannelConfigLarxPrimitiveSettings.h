/*
 * Holds per-channel configuration as settings that can be streamed, cloned and merged. The base
 * template does that work by walking the tuple from fields(), so this class supplies just the
 * data, its names and its order.
 */
#pragma once

#include "settings/tSettingsOf.h"

namespace nKTVIBR100 {

class ZIDERAV_API tAIChannelConfigLarxPrimitiveSettings final
    : public tSettingsOf<tAIChannelConfigLarxPrimitiveSettings> {
 public:
  SETTINGS_CLASS_MEMBERS(tAIChannelConfigLarxPrimitiveSettings);

  static constexpr const char* kClassName = "nKTVIBR100::tAIChannelConfigLarxPrimitiveSettings";
  static constexpr const char* kSupervisorClassName = "nKTVIBR100::tAIChannelConfigLarxPrimitiveSupervisor";

  tSetting<tChannelList> rangeCodes;          // 0 to 5
  tSetting<tChannelList> calibrationConnect;  // 1: onto the calibration source; 2: onto the input
  tSetting<u32> calibrationSource{0};         // 0 ground, 1 the reference, 2 + n output n
  tSetting<tChannelList> channelEnables;      // 0 or 1
  tSetting<tChannelList> register59Requests;  // 0 or 1
  tSetting<tChannelList> channelStates;       // 0 to 2
  tSetting<tChannelList> configFieldC;        // 1 or 2
  tSetting<tGeneralIdentifier> resourceIdentifier;
  tSetting<tChannelList> configFieldE;  // 0 or 1

  // Both writeExternal and readExternal walk this tuple, so moving, adding or dropping an entry
  // changes the stream format for the peer. One body serves const and mutable objects, because
  // std::tie keeps the constness of self.
  static auto fields(auto& self) {
    return std::tie(self.rangeCodes, self.calibrationConnect, self.calibrationSource, self.channelEnables,
                    self.register59Requests, self.channelStates, self.configFieldC, self.resourceIdentifier,
                    self.configFieldE);
  }
};

}  // namespace nKTVIBR100
