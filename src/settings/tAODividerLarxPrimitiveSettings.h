/*
 * Holds two settling times, a divisor and the ID of another primitive, streamed by the base
 * template in the order of fields().
 */
#pragma once

#include "settings/tSettingsOf.h"

namespace nKTVIBR100 {

class ZIDERAV_API tAODividerLarxPrimitiveSettings final : public tSettingsOf<tAODividerLarxPrimitiveSettings> {
 public:
  SETTINGS_CLASS_MEMBERS(tAODividerLarxPrimitiveSettings);

  static constexpr const char* kClassName = "nKTVIBR100::tAODividerLarxPrimitiveSettings";
  static constexpr const char* kSupervisorClassName = "nKTVIBR100::tAODividerLarxPrimitiveSupervisor";

  tSetting<u32> stopSettleTime{0};  // microseconds
  tSetting<u32> syncSettleTime{0};  // microseconds
  // A default-built object refers to no primitive until this is set.
  tSetting<u32> ddsPrimitiveID{kNoPrimitiveID};
  tSetting<tGeneralIdentifier> resourceIdentifier;
  // The values that qualify are 2, 4, 8, 16, 32, 64, 128 and 256.
  tSetting<u32> register56Divisor{2};  // a power of two from 2 to 256

  static auto fields(auto& self) {
    return std::tie(self.stopSettleTime, self.syncSettleTime, self.ddsPrimitiveID, self.resourceIdentifier,
                    self.register56Divisor);
  }
};

}  // namespace nKTVIBR100
