/*
 * Carries a decimation factor and a resource identifier, which the base template streams, clones
 * and merges through fields().
 */
#pragma once

#include "settings/tSettingsOf.h"

namespace nKTVIBR100 {

class ZIDERAV_API tAIDecimationFilterPrimitiveSettings final
    : public tSettingsOf<tAIDecimationFilterPrimitiveSettings> {
 public:
  SETTINGS_CLASS_MEMBERS(tAIDecimationFilterPrimitiveSettings);

  static constexpr const char* kClassName = "nKTVIBR100::tAIDecimationFilterPrimitiveSettings";
  static constexpr const char* kSupervisorClassName = "nKTVIBR100::tAIDecimationFilterPrimitiveSupervisor";

  // Six bits hold at most 63, far less than the u32 that carries the value.
  tSetting<u32> decimation{1};  // six bits
  tSetting<tGeneralIdentifier> resourceIdentifier;

  static auto fields(auto& self) { return std::tie(self.decimation, self.resourceIdentifier); }
};

}  // namespace nKTVIBR100
