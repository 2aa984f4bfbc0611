/*
 * Identifies a resource and has no other setting of its own; the base template streams, clones and
 * merges it through fields().
 */
#pragma once

#include "settings/tSettingsOf.h"

namespace nKTVIBR100 {

class ZIDERAV_API tFPGAUpdatorLarxPrimitiveSettings final : public tSettingsOf<tFPGAUpdatorLarxPrimitiveSettings> {
 public:
  SETTINGS_CLASS_MEMBERS(tFPGAUpdatorLarxPrimitiveSettings);

  static constexpr const char* kClassName = "nKTVIBR100::tFPGAUpdatorLarxPrimitiveSettings";
  static constexpr const char* kSupervisorClassName = "nKTVIBR100::tFPGAUpdatorLarxPrimitiveSupervisor";

  tSetting<tGeneralIdentifier> resourceIdentifier;

  // A setting added later must be listed here too, or it will not be streamed or merged.
  static auto fields(auto& self) { return std::tie(self.resourceIdentifier); }
};

}  // namespace nKTVIBR100
