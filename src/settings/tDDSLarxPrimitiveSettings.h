/*
 * Carries one register field and a resource identifier, which the base template streams, clones
 * and merges through fields().
 */
#pragma once

#include "settings/tSettingsOf.h"

namespace nKTVIBR100 {

class ZIDERAV_API tDDSLarxPrimitiveSettings final : public tSettingsOf<tDDSLarxPrimitiveSettings> {
 public:
  SETTINGS_CLASS_MEMBERS(tDDSLarxPrimitiveSettings);

  static constexpr const char* kClassName = "nKTVIBR100::tDDSLarxPrimitiveSettings";
  static constexpr const char* kSupervisorClassName = "nKTVIBR100::tDDSLarxPrimitiveSupervisor";

  // Six bits hold 0 to 63.
  tSetting<u32> register61Field{0};  // six bits
  tSetting<tGeneralIdentifier> resourceIdentifier;

  static auto fields(auto& self) { return std::tie(self.register61Field, self.resourceIdentifier); }
};

}  // namespace nKTVIBR100
