#pragma once

#include "settings/tSettingsOf.h"

namespace nKTVIBR100 {

class ZIDERAV_API tAIControllerPrimitiveSettings final : public tSettingsOf<tAIControllerPrimitiveSettings> {
 public:
  SETTINGS_CLASS_MEMBERS(tAIControllerPrimitiveSettings);

  static constexpr const char* kClassName = "nKTVIBR100::tAIControllerPrimitiveSettings";
  static constexpr const char* kSupervisorClassName = "nKTVIBR100::tAIControllerPrimitiveSupervisor";

  tSetting<u32> notifyTransferComplete{1};  // nonzero: tell the owner when the transfer is complete
  tSetting<u32> eventGeneratorPrimitiveID{kNoPrimitiveID};
  tSetting<tTimerIdentifier> waitTimer;  // the shared composite timer that must expire before the acquisition starts
  tSetting<u32> dmaTransferCoordinatorPrimitiveID{kNoPrimitiveID};
  tSetting<u32> reserved5{0};         // only carried
  tSetting<u32> timingParameter{0};   // loaded, less one, into the timing controller
  tSetting<u32> acquisitionCount{0};  // scans; 0 is continuous, and 1 counts as 2
  tSetting<tGeneralIdentifier> resourceIdentifier;
  tSetting<u32> inhibitCommit{0};  // nonzero: commit is refused
  tSetting<u32> reportErrors{1};   // 0: the event generator's errors are ignored
  tSetting<u32> reserved11{0};     // only carried

  static auto fields(auto& self) {
    return std::tie(self.notifyTransferComplete, self.eventGeneratorPrimitiveID, self.waitTimer,
                    self.dmaTransferCoordinatorPrimitiveID, self.reserved5, self.timingParameter, self.acquisitionCount,
                    self.resourceIdentifier, self.inhibitCommit, self.reportErrors, self.reserved11);
  }
};

}  // namespace nKTVIBR100
