/*
 * Holds per-channel output configuration for two moments, start and stop, in paired lists, so that
 * a channel can be left in another state than the one it ran in. The base template streams, clones
 * and merges the lists through fields().
 */
#pragma once

#include "settings/tSettingsOf.h"

namespace nKTVIBR100 {

class ZIDERAV_API tAOChannelConfigLarxPrimitiveSettings final
    : public tSettingsOf<tAOChannelConfigLarxPrimitiveSettings> {
 public:
  SETTINGS_CLASS_MEMBERS(tAOChannelConfigLarxPrimitiveSettings);

  static constexpr const char* kClassName = "nKTVIBR100::tAOChannelConfigLarxPrimitiveSettings";
  static constexpr const char* kSupervisorClassName = "nKTVIBR100::tAOChannelConfigLarxPrimitiveSupervisor";

  tSetting<tChannelList> rangeCodes;         // 0 to 3, applied at start
  tSetting<tChannelList> stopRangeCodes;     // 0 to 3, applied at stop
  tSetting<tChannelList> outputEnables;      // 0 or 1
  tSetting<tChannelList> startOutputFieldB;  // 0 or 1
  tSetting<tChannelList> stopOutputFieldB;   // 0 or 1
  tSetting<tGeneralIdentifier> resourceIdentifier;
  tSetting<tChannelList> outputFieldC;  // 0 or 1

  // outputFieldC travels after resourceIdentifier, apart from the other lists; reader and writer
  // must agree on that order.
  static auto fields(auto& self) {
    return std::tie(self.rangeCodes, self.stopRangeCodes, self.outputEnables, self.startOutputFieldB,
                    self.stopOutputFieldB, self.resourceIdentifier, self.outputFieldC);
  }
};

}  // namespace nKTVIBR100
