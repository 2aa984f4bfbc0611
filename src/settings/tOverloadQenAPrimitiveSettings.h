/*
 * Keeps a resource identifier as its sole setting and relies on the base template to stream, clone
 * and merge it.
 */
#pragma once

#include "settings/tSettingsOf.h"

namespace nKTVIBR100 {

class ZIDERAV_API tOverloadQenAPrimitiveSettings final : public tSettingsOf<tOverloadQenAPrimitiveSettings> {
 public:
  SETTINGS_CLASS_MEMBERS(tOverloadQenAPrimitiveSettings);

  static constexpr const char* kClassName = "nKTVIBR100::tOverloadQenAPrimitiveSettings";
  static constexpr const char* kSupervisorClassName = "nKTVIBR100::tOverloadQenAPrimitiveSupervisor";

  tSetting<tGeneralIdentifier> resourceIdentifier;

  // Returns references, not copies, so that readExternal and merge can store through them.
  static auto fields(auto& self) { return std::tie(self.resourceIdentifier); }
};

}  // namespace nKTVIBR100
