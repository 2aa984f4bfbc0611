#pragma once

#include "settings/tSettingsOf.h"

namespace nKTVIBR100 {

class ZIDERAV_API tADCConfigQenAPrimitiveSettings final : public tSettingsOf<tADCConfigQenAPrimitiveSettings> {
 public:
  SETTINGS_CLASS_MEMBERS(tADCConfigQenAPrimitiveSettings);

  static constexpr const char* kClassName = "nKTVIBR100::tADCConfigQenAPrimitiveSettings";
  static constexpr const char* kSupervisorClassName = "nKTVIBR100::tADCConfigQenAPrimitiveSupervisor";

  tSetting<u32> adcSpeedMode{0};  // 1: oversampling by 256; otherwise by 128
  tSetting<tGeneralIdentifier> resourceIdentifier;

  static auto fields(auto& self) { return std::tie(self.adcSpeedMode, self.resourceIdentifier); }
};

}  // namespace nKTVIBR100
