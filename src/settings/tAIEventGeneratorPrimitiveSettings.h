#pragma once

#include "settings/tSettingsOf.h"

namespace nKTVIBR100 {

class ZIDERAV_API tAIEventGeneratorPrimitiveSettings final : public tSettingsOf<tAIEventGeneratorPrimitiveSettings> {
 public:
  SETTINGS_CLASS_MEMBERS(tAIEventGeneratorPrimitiveSettings);

  static constexpr const char* kClassName = "nKTVIBR100::tAIEventGeneratorPrimitiveSettings";
  static constexpr const char* kSupervisorClassName = "nKTVIBR100::tAIEventGeneratorPrimitiveSupervisor";

  tSetting<u32> completionDelay{200};     // microseconds from the done interrupt to the first poll for completion
  tSetting<u32> disableDoneInterrupt{0};  // nonzero: only errors interrupt
  tSetting<u32> reserved3{0};             // only carried
  tSetting<tGeneralIdentifier> resourceIdentifier;

  static auto fields(auto& self) {
    return std::tie(self.completionDelay, self.disableDoneInterrupt, self.reserved3, self.resourceIdentifier);
  }
};

}  // namespace nKTVIBR100
