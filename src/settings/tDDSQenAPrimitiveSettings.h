#pragma once

#include "settings/tSettingsOf.h"

namespace nKTVIBR100 {

class ZIDERAV_API tDDSQenAPrimitiveSettings final : public tSettingsOf<tDDSQenAPrimitiveSettings> {
 public:
  SETTINGS_CLASS_MEMBERS(tDDSQenAPrimitiveSettings);

  static constexpr const char* kClassName = "nKTVIBR100::tDDSQenAPrimitiveSettings";
  static constexpr const char* kSupervisorClassName = "nKTVIBR100::tDDSQenAPrimitiveSupervisor";

  tSetting<u32> adcConfigPrimitiveID{kNoPrimitiveID};
  tSetting<tTimerIdentifier> settleTimer;     // started by commit, for filterDelay + extraSettleTime
  tSetting<u32> filterDelay{0};               // microseconds
  tSetting<u32> resetTime{0};                 // microseconds
  tSetting<tTimerIdentifier> resetTimer;      // started when commit resets the DDS, for resetTime
  tSetting<u32> extraSettleTime{0};           // microseconds
  tSetting<tTimerIdentifier> compositeTimer;  // the shared timer that the other two are added to
  tSetting<u32> tuningWord{0x8000000};        // 2^32 x frequency / timebase
  tSetting<bool> stop{false};                 // true: commit stops the DDS instead of tuning it
  tSetting<tGeneralIdentifier> resourceIdentifier;

  static auto fields(auto& self) {
    return std::tie(self.adcConfigPrimitiveID, self.settleTimer, self.filterDelay, self.resetTime, self.resetTimer,
                    self.extraSettleTime, self.compositeTimer, self.tuningWord, self.stop, self.resourceIdentifier);
  }
};

}  // namespace nKTVIBR100
