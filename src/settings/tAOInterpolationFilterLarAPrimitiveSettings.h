/*
 * Carries a single-bit option, an interpolation factor and a resource identifier, which the base
 * template streams in the order of fields().
 */
#pragma once

#include "settings/tSettingsOf.h"

namespace nKTVIBR100 {

class ZIDERAV_API tAOInterpolationFilterLarAPrimitiveSettings final
    : public tSettingsOf<tAOInterpolationFilterLarAPrimitiveSettings> {
 public:
  SETTINGS_CLASS_MEMBERS(tAOInterpolationFilterLarAPrimitiveSettings);

  static constexpr const char* kClassName = "nKTVIBR100::tAOInterpolationFilterLarAPrimitiveSettings";
  static constexpr const char* kSupervisorClassName = "nKTVIBR100::tAOInterpolationFilterLarAPrimitiveSupervisor";

  tSetting<u32> register21Bit2{1};       // 0 or 1
  // The values that qualify are 1, 2, 4, 8, 16, 32, 64 and 128; 1 adds no samples.
  tSetting<u32> interpolationFactor{1};  // a power of two from 1 to 128
  tSetting<tGeneralIdentifier> resourceIdentifier;

  static auto fields(auto& self) {
    return std::tie(self.register21Bit2, self.interpolationFactor, self.resourceIdentifier);
  }
};

}  // namespace nKTVIBR100
