#pragma once

#include "settings/tSettingsOf.h"

namespace nKTVIBR100 {

class ZIDERAV_API tAOControllerPrimitiveSettings final : public tSettingsOf<tAOControllerPrimitiveSettings> {
 public:
  SETTINGS_CLASS_MEMBERS(tAOControllerPrimitiveSettings);

  static constexpr const char* kClassName = "nKTVIBR100::tAOControllerPrimitiveSettings";
  static constexpr const char* kSupervisorClassName = "nKTVIBR100::tAOControllerPrimitiveSupervisor";

  tSetting<u32> eventGeneratorPrimitiveID{kNoPrimitiveID};
  tSetting<u32> passCount{5};
  tSetting<u32> dmaTransferCoordinatorPrimitiveID{kNoPrimitiveID};
  tSetting<u32> reserved4{2};    // only carried
  tSetting<u32> index25Bit1{0};  // nonzero: the owner is not told of completion
  tSetting<tGeneralIdentifier> resourceIdentifier;
  tSetting<u32> inhibitCommit{0};  // nonzero: commit is refused
  tSetting<u32> index30Bit14{0};   // this and the next five are single bits of the timing controller
  tSetting<u32> index30Bit5{1};
  tSetting<u32> index30Bit6{0};
  tSetting<u32> register70Bit3{1};
  tSetting<u32> register70Bit4{1};
  tSetting<u32> register70Bit5{1};
  tSetting<u32> firstPassLength{400};  // updates
  tSetting<u32> passLength{400};       // updates in each later pass

  static auto fields(auto& self) {
    return std::tie(self.eventGeneratorPrimitiveID, self.passCount, self.dmaTransferCoordinatorPrimitiveID,
                    self.reserved4, self.index25Bit1, self.resourceIdentifier, self.inhibitCommit, self.index30Bit14,
                    self.index30Bit5, self.index30Bit6, self.register70Bit3, self.register70Bit4, self.register70Bit5,
                    self.firstPassLength, self.passLength);
  }
};

}  // namespace nKTVIBR100
