#pragma once

#include "settings/tSettingsOf.h"

namespace nKTVIBR100 {

class ZIDERAV_API tADCConfigLarxPrimitiveSettings final : public tSettingsOf<tADCConfigLarxPrimitiveSettings> {
 public:
  SETTINGS_CLASS_MEMBERS(tADCConfigLarxPrimitiveSettings);

  static constexpr const char* kClassName = "nKTVIBR100::tADCConfigLarxPrimitiveSettings";
  static constexpr const char* kSupervisorClassName = "nKTVIBR100::tADCConfigLarxPrimitiveSupervisor";

  tSetting<u32> oversamplingRatio{256};  // 64, 128 or 256
  tSetting<tGeneralIdentifier> resourceIdentifier;

  static auto fields(auto& self) { return std::tie(self.oversamplingRatio, self.resourceIdentifier); }
};

}  // namespace nKTVIBR100
