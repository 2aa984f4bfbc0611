#pragma once

#include "settings/tSettingsOf.h"

namespace nKTVIBR100 {

class ZIDERAV_API tAnalogHWTriggerQenAPrimitiveSettings final
    : public tSettingsOf<tAnalogHWTriggerQenAPrimitiveSettings> {
 public:
  SETTINGS_CLASS_MEMBERS(tAnalogHWTriggerQenAPrimitiveSettings);

  static constexpr const char* kClassName = "nKTVIBR100::tAnalogHWTriggerQenAPrimitiveSettings";
  static constexpr const char* kSupervisorClassName = "nKTVIBR100::tAnalogHWTriggerQenAPrimitiveSupervisor";

  tSetting<u32> triggerSource{0};     // the channel; three bits
  tSetting<u32> triggerCondition{0};  // three bits
  tSetting<u32> triggerEnable{0};     // 0: the trigger is off and the other settings are not applied
  tSetting<i32> triggerLevelA{0};     // 24 bits
  tSetting<u32> triggerControl{0};    // one bit
  tSetting<i32> triggerLevelB{0};     // 24 bits
  tSetting<tGeneralIdentifier> resourceIdentifier;

  static auto fields(auto& self) {
    return std::tie(self.triggerSource, self.triggerCondition, self.triggerEnable, self.triggerLevelA,
                    self.triggerControl, self.triggerLevelB, self.resourceIdentifier);
  }
};

}  // namespace nKTVIBR100
