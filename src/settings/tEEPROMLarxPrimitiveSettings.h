/*
 * Carries nothing but a resource identifier, which the base template streams, clones and merges
 * through fields().
 */
#pragma once

#include "settings/tSettingsOf.h"

namespace nKTVIBR100 {

class ZIDERAV_API tEEPROMLarxPrimitiveSettings final : public tSettingsOf<tEEPROMLarxPrimitiveSettings> {
 public:
  SETTINGS_CLASS_MEMBERS(tEEPROMLarxPrimitiveSettings);

  static constexpr const char* kClassName = "nKTVIBR100::tEEPROMLarxPrimitiveSettings";
  static constexpr const char* kSupervisorClassName = "nKTVIBR100::tEEPROMLarxPrimitiveSupervisor";

  tSetting<tGeneralIdentifier> resourceIdentifier;

  // A tuple of one lets std::apply walk it like a longer list.
  static auto fields(auto& self) { return std::tie(self.resourceIdentifier); }
};

}  // namespace nKTVIBR100
