/*
 * Has a resource identifier as its one setting, which the base template streams, clones and merges
 * through fields().
 */
#pragma once

#include "settings/tSettingsOf.h"

namespace nKTVIBR100 {

class ZIDERAV_API tFPGAUpdatorQenxPrimitiveSettings final : public tSettingsOf<tFPGAUpdatorQenxPrimitiveSettings> {
 public:
  SETTINGS_CLASS_MEMBERS(tFPGAUpdatorQenxPrimitiveSettings);

  static constexpr const char* kClassName = "nKTVIBR100::tFPGAUpdatorQenxPrimitiveSettings";
  static constexpr const char* kSupervisorClassName = "nKTVIBR100::tFPGAUpdatorQenxPrimitiveSupervisor";

  tSetting<tGeneralIdentifier> resourceIdentifier;

  // What is tied here is what travels; a setting left out would be skipped by streaming and
  // merging.
  static auto fields(auto& self) { return std::tie(self.resourceIdentifier); }
};

}  // namespace nKTVIBR100
