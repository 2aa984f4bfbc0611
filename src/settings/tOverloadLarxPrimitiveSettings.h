/*
 * Carries a single resource identifier, with streaming, cloning and merging done by the base
 * template through fields().
 */
#pragma once

#include "settings/tSettingsOf.h"

namespace nKTVIBR100 {

class ZIDERAV_API tOverloadLarxPrimitiveSettings final : public tSettingsOf<tOverloadLarxPrimitiveSettings> {
 public:
  SETTINGS_CLASS_MEMBERS(tOverloadLarxPrimitiveSettings);

  static constexpr const char* kClassName = "nKTVIBR100::tOverloadLarxPrimitiveSettings";
  static constexpr const char* kSupervisorClassName = "nKTVIBR100::tOverloadLarxPrimitiveSupervisor";

  tSetting<tGeneralIdentifier> resourceIdentifier;

  // The references point into self, so the tuple must not outlive the object.
  static auto fields(auto& self) { return std::tie(self.resourceIdentifier); }
};

}  // namespace nKTVIBR100
