/*
 * Runs the EEPROM's commands on a tEEPROMLarx, whose protection is lifted at commit. The three
 * shadow commands are handled here, and any other code goes on to runEEPROMCommand.
 */
#include "core/tModuleStatic.h"
#include "primitives/larx/tEEPROMLarx.h"
#include "primitives/shared/eepromCommands.h"
#include "primitives/shared/tCommandSupervisorOf.h"
#include "settings/tEEPROMLarxPrimitiveSettings.h"

namespace nKTVIBR100 {

class tEEPROMLarxPrimitiveSupervisor final
    : public tCommandSupervisorOf<tEEPROMLarxPrimitiveSupervisor, tEEPROMLarxPrimitiveSettings, tEEPROMLarx,
                                  kEEPROMWriteU8, kEEPROMReloadShadow> {
  void onCommit(tStatus2& status) override { hardware().unprotect(status); }

  void runCommand(u32 code, tCommandBlocks& blocks, tStatus2& status) override {
    switch (code) {
      case kEEPROMReadShadow:
        // The room asked for is exactly the shadow's 212 bytes, so the copy has no remainder to
        // fetch from the chip.
        return hardware().copyShadow(blocks.takeRoom(tEEPROMLarx::kShadowSize), status);
      case kEEPROMCommitShadowRegion:
        return commitShadowRegion(blocks, status);
      case kEEPROMReloadShadow:
        return hardware().reloadShadow(status);
      default:
        return runEEPROMCommand(hardware(), tForcing::kByFlag, code, blocks, status);
    }
  }

  void commitShadowRegion(tCommandBlocks& blocks, tStatus2& status) {
    // Taken in separate statements because the block holds base, offset and length in that order,
    // while C++ leaves open the order in which a call's arguments are evaluated.
    const u32 base = blocks.take<u32>();
    const u32 offset = blocks.take<u32>();
    const u32 length = blocks.take<u32>();
    hardware().commitShadowRegion(base, offset, length, status);
  }
};

static tRegistered<tEEPROMLarxPrimitiveSupervisor> registration;

}  // namespace nKTVIBR100
