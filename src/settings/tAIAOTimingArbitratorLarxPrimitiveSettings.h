#pragma once

#include "settings/tSettingsOf.h"

namespace nKTVIBR100 {

class ZIDERAV_API tAIAOTimingArbitratorLarxPrimitiveSettings final
    : public tSettingsOf<tAIAOTimingArbitratorLarxPrimitiveSettings> {
 public:
  SETTINGS_CLASS_MEMBERS(tAIAOTimingArbitratorLarxPrimitiveSettings);

  static constexpr const char* kClassName = "nKTVIBR100::tAIAOTimingArbitratorLarxPrimitiveSettings";
  static constexpr const char* kSupervisorClassName = "nKTVIBR100::tAIAOTimingArbitratorLarxPrimitiveSupervisor";

  tSetting<u32> aiRateFactor{1};  // the input's decimation
  tSetting<u32> aoRateFactor{1};  // the output's interpolation
  tSetting<u32> ddsPrimitiveID{kNoPrimitiveID};
  tSetting<u32> ddsTuningWord{0x431BDE82};  // about 26.2144 MHz
  tSetting<f64> reserved5{42.94967296};     // only carried, like the other reserved settings
  tSetting<u32> clockDivider{1};            // used unless commit works out a divider of its own
  tSetting<u32> dividerPrimitiveID{kNoPrimitiveID};
  tSetting<bool> ddsCommandFlag{false};  // passed to the DDS; true also keeps commit from working out the rate
  tSetting<u32> reserved9{32};
  tSetting<u32> reserved10{128};
  tSetting<u32> reserved11{128};
  tSetting<u32> reserved12{256};
  tSetting<f64> reserved13{204800.0};
  tSetting<f64> reserved14{1000.0};
  tSetting<u32> rateFactor{64};  // the converter's oversampling ratio
  tSetting<tGeneralIdentifier> resourceIdentifier;
  tSetting<f64> requestedRate{204800.0};  // hertz
  tSetting<u32> arbitrationMode{0};       // 1: time the input; 2: the output; otherwise neither
  tSetting<f64> reserved19{26214400.2};

  static auto fields(auto& self) {
    return std::tie(self.aiRateFactor, self.aoRateFactor, self.ddsPrimitiveID, self.ddsTuningWord, self.reserved5,
                    self.clockDivider, self.dividerPrimitiveID, self.ddsCommandFlag, self.reserved9, self.reserved10,
                    self.reserved11, self.reserved12, self.reserved13, self.reserved14, self.rateFactor,
                    self.resourceIdentifier, self.requestedRate, self.arbitrationMode, self.reserved19);
  }
};

}  // namespace nKTVIBR100
