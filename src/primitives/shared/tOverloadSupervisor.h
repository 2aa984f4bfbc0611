#pragma once

#include "core/controlCodes.h"
#include "primitives/tSupervisorOf.h"

namespace nKTVIBR100 {

// Serves either family's overload detection, which supplies readMask and clear.
template <class Settings, class Hardware>
class tOverloadSupervisor final : public tSupervisorOf<tOverloadSupervisor<Settings, Hardware>, Settings, Hardware> {
 public:
  static constexpr tSupervisorTraits kTraits{.intake = tIntake::kMerge, .steps = tSteps::kAllPlainUncommit};

 private:
  // What happened before the start does not concern this acquisition.
  void onStart(tStatus2& status) override { this->hardware().clear(status); }

  void onCommand(u32 code, iControlParameterBlock* /*in*/, iControlParameterBlock* out, tStatus2& status) override {
    if (code != kOverloadReadAndClearMask) return;
    if (!this->require(this->getHardware(), kErrorNullPointer, status)) return;
    if (!this->require(out, kErrorNullPointer, status)) return;
    out->writeU32(this->hardware().readMask(status), status);
    this->hardware().clear(status);
  }
};

}  // namespace nKTVIBR100
