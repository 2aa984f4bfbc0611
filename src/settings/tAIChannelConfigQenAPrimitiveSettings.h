#pragma once

#include "settings/tSettingsOf.h"

namespace nKTVIBR100 {

class ZIDERAV_API tAIChannelConfigQenAPrimitiveSettings final
    : public tSettingsOf<tAIChannelConfigQenAPrimitiveSettings> {
 public:
  SETTINGS_CLASS_MEMBERS(tAIChannelConfigQenAPrimitiveSettings);

  static constexpr const char* kClassName = "nKTVIBR100::tAIChannelConfigQenAPrimitiveSettings";
  static constexpr const char* kSupervisorClassName = "nKTVIBR100::tAIChannelConfigQenAPrimitiveSupervisor";

  tSetting<tChannelList> register1ChannelBits;   // nonzero: onto the calibration source; one pair at most
  tSetting<tChannelList> register11ChannelBits;  // nonzero: the channel is acquired
  tSetting<tChannelList> register13ChannelBits;  // 0 or nonzero
  tSetting<tChannelList> register12ChannelBits;  // 0 or nonzero
  tSetting<u32> register1Bit8{0};                // the calibration source: 0 ground, 1 the reference
  tSetting<tGeneralIdentifier> resourceIdentifier;

  static auto fields(auto& self) {
    return std::tie(self.register1ChannelBits, self.register11ChannelBits, self.register13ChannelBits,
                    self.register12ChannelBits, self.register1Bit8, self.resourceIdentifier);
  }
};

}  // namespace nKTVIBR100
