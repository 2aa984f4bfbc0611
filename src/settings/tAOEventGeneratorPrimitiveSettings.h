/*
 * Carries an interrupt choice and a resource identifier, which the base template streams, clones
 * and merges through fields().
 */
#pragma once

#include "settings/tSettingsOf.h"

namespace nKTVIBR100 {

class ZIDERAV_API tAOEventGeneratorPrimitiveSettings final : public tSettingsOf<tAOEventGeneratorPrimitiveSettings> {
 public:
  SETTINGS_CLASS_MEMBERS(tAOEventGeneratorPrimitiveSettings);

  static constexpr const char* kClassName = "nKTVIBR100::tAOEventGeneratorPrimitiveSettings";
  static constexpr const char* kSupervisorClassName = "nKTVIBR100::tAOEventGeneratorPrimitiveSupervisor";

  // With the default of 0 the done interrupt stays in use beside the error interrupts.
  tSetting<u32> disableDoneInterrupt{0};  // nonzero: only errors interrupt
  tSetting<tGeneralIdentifier> resourceIdentifier;

  static auto fields(auto& self) { return std::tie(self.disableDoneInterrupt, self.resourceIdentifier); }
};

}  // namespace nKTVIBR100
