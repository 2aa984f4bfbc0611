#include "core/tModuleStatic.h"
#include "primitives/qenx/tEEPROMQenx.h"
#include "primitives/shared/eepromCommands.h"
#include "primitives/shared/tCommandSupervisorOf.h"
#include "settings/tEEPROMQenxPrimitiveSettings.h"

namespace nKTVIBR100 {

class tEEPROMQenxPrimitiveSupervisor final
    : public tCommandSupervisorOf<tEEPROMQenxPrimitiveSupervisor, tEEPROMQenxPrimitiveSettings, tEEPROMQenx,
                                  kEEPROMWriteU8, kEEPROMReadChecksum> {
  void onCommit(tStatus2& status) override { hardware().unprotect(status); }

  void runCommand(u32 code, tCommandBlocks& blocks, tStatus2& status) override {
    runEEPROMCommand(hardware(), tForcing::kAlways, code, blocks, status);
  }
};

static tRegistered<tEEPROMQenxPrimitiveSupervisor> registration;

}  // namespace nKTVIBR100
