#pragma once

#include "settings/tSettingsOf.h"

namespace nKTVIBR100 {

class ZIDERAV_API tAIDividerLarxPrimitiveSettings final : public tSettingsOf<tAIDividerLarxPrimitiveSettings> {
 public:
  SETTINGS_CLASS_MEMBERS(tAIDividerLarxPrimitiveSettings);

  static constexpr const char* kClassName = "nKTVIBR100::tAIDividerLarxPrimitiveSettings";
  static constexpr const char* kSupervisorClassName = "nKTVIBR100::tAIDividerLarxPrimitiveSupervisor";

  tSetting<u32> adcConfigPrimitiveID{kNoPrimitiveID};
  tSetting<u32> settleTime{0};             // microseconds, when not synchronising
  tSetting<u32> syncSettleTime{0};         // microseconds, when synchronising
  tSetting<u32> clockChangeSettleTime{0};  // microseconds more after the divider or the oversampling changed
  tSetting<u32> ddsPrimitiveID{kNoPrimitiveID};
  tSetting<u32> extraSettleTime{0};  // microseconds, always added to settleTime
  tSetting<tGeneralIdentifier> resourceIdentifier;
  tSetting<u32> register56Divisor{2};  // a power of two from 2 to 256

  static auto fields(auto& self) {
    return std::tie(self.adcConfigPrimitiveID, self.settleTime, self.syncSettleTime, self.clockChangeSettleTime,
                    self.ddsPrimitiveID, self.extraSettleTime, self.resourceIdentifier, self.register56Divisor);
  }
};

}  // namespace nKTVIBR100
