/*
 * Adds a resource identifier to what the base settings hold and leaves streaming, cloning and
 * merging to the base template.
 */
#pragma once

#include "settings/tSettingsOf.h"

namespace nKTVIBR100 {

class ZIDERAV_API tEEPROMQenxPrimitiveSettings final : public tSettingsOf<tEEPROMQenxPrimitiveSettings> {
 public:
  SETTINGS_CLASS_MEMBERS(tEEPROMQenxPrimitiveSettings);

  static constexpr const char* kClassName = "nKTVIBR100::tEEPROMQenxPrimitiveSettings";
  static constexpr const char* kSupervisorClassName = "nKTVIBR100::tEEPROMQenxPrimitiveSupervisor";

  tSetting<tGeneralIdentifier> resourceIdentifier;

  // std::tie wraps the lone setting because the base template expects a tuple.
  static auto fields(auto& self) { return std::tie(self.resourceIdentifier); }
};

}  // namespace nKTVIBR100
