/*
 * Describes an analog trigger by its channel, condition, enable and two levels, which the base
 * template streams, clones and merges through fields(). A default-built object leaves the trigger
 * disabled.
 */
#pragma once

#include "settings/tSettingsOf.h"

namespace nKTVIBR100 {

class ZIDERAV_API tAnalogHWTriggerLarxPrimitiveSettings final
    : public tSettingsOf<tAnalogHWTriggerLarxPrimitiveSettings> {
 public:
  SETTINGS_CLASS_MEMBERS(tAnalogHWTriggerLarxPrimitiveSettings);

  static constexpr const char* kClassName = "nKTVIBR100::tAnalogHWTriggerLarxPrimitiveSettings";
  static constexpr const char* kSupervisorClassName = "nKTVIBR100::tAnalogHWTriggerLarxPrimitiveSupervisor";

  tSetting<u32> triggerSource{0};     // the channel
  tSetting<u32> triggerCondition{0};  // 0 to 5
  tSetting<u32> triggerEnable{0};     // 0 or 1; the other settings are applied only with 1
  // As a signed number, 24 bits span -8388608 to 8388607, a narrower range than the i32 that
  // carries the level.
  tSetting<i32> triggerLevelA{0};     // 24 bits
  tSetting<i32> triggerLevelB{0};     // 24 bits
  tSetting<tGeneralIdentifier> resourceIdentifier;

  static auto fields(auto& self) {
    return std::tie(self.triggerSource, self.triggerCondition, self.triggerEnable, self.triggerLevelA,
                    self.triggerLevelB, self.resourceIdentifier);
  }
};

}  // namespace nKTVIBR100
