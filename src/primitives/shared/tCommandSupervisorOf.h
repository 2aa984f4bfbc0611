#pragma once

#include "core/controlCodes.h"
#include "primitives/shared/tCommandBlocks.h"
#include "primitives/tSupervisorOf.h"

namespace nKTVIBR100 {

// The supervisor of a primitive that is never started and does its work on command. It ignores any other code.
template <class Self, class Settings, class Hardware, u32 kFirstCommand, u32 kLastCommand>
class tCommandSupervisorOf : public tSupervisorOf<Self, Settings, Hardware> {
 public:
  static constexpr tSupervisorTraits kTraits{.intake = tIntake::kMerge, .steps = tSteps::kCommitAndUncommit};

 private:
  // Called only while the hardware object is held.
  virtual void runCommand(u32 code, tCommandBlocks& blocks, tStatus2& status) = 0;

  void onCommand(u32 code, iControlParameterBlock* in, iControlParameterBlock* out, tStatus2& status) final {
    if (code < kFirstCommand || code > kLastCommand) return;
    if (!this->require(this->getHardware(), kErrorNullPointer, status)) return;
    tCommandBlocks blocks(in, out, this->_origin, status);
    runCommand(code, blocks, status);
  }
};

}  // namespace nKTVIBR100
