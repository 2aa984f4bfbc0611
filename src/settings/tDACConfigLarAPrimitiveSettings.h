/*
 * Carries a register value, an oversampling ratio and a resource identifier, which the base
 * template streams in the order of fields().
 */
#pragma once

#include "settings/tSettingsOf.h"

namespace nKTVIBR100 {

class ZIDERAV_API tDACConfigLarAPrimitiveSettings final : public tSettingsOf<tDACConfigLarAPrimitiveSettings> {
 public:
  SETTINGS_CLASS_MEMBERS(tDACConfigLarAPrimitiveSettings);

  static constexpr const char* kClassName = "nKTVIBR100::tDACConfigLarAPrimitiveSettings";
  static constexpr const char* kSupervisorClassName = "nKTVIBR100::tDACConfigLarAPrimitiveSupervisor";

  tSetting<u32> register40Value{3};         // 0 or 3, by the DAC's mode
  // The default is the lowest of the three ratios; each step up doubles it.
  tSetting<u32> dacOversamplingRatio{128};  // 128, 256 or 512
  tSetting<tGeneralIdentifier> resourceIdentifier;

  static auto fields(auto& self) {
    return std::tie(self.register40Value, self.dacOversamplingRatio, self.resourceIdentifier);
  }
};

}  // namespace nKTVIBR100
