#include "core/tModuleStatic.h"
#include "primitives/qenx/tFPGAUpdatorQenx.h"
#include "primitives/shared/tCommandSupervisorOf.h"
#include "primitives/shared/trimCommands.h"
#include "settings/tFPGAUpdatorQenxPrimitiveSettings.h"

namespace nKTVIBR100 {

class tFPGAUpdatorQenxPrimitiveSupervisor final
    : public tCommandSupervisorOf<tFPGAUpdatorQenxPrimitiveSupervisor, tFPGAUpdatorQenxPrimitiveSettings,
                                  tFPGAUpdatorQenx, kFPGAWriteGain, kFPGAUpdatorQenxResetConverters> {
  void runCommand(u32 code, tCommandBlocks& blocks, tStatus2& status) override {
    using tUpdator = tFPGAUpdatorQenx;
    tUpdator& updator = hardware();
    switch (code) {
      case kFPGAWriteGain:
        return writeTrimWord(updator, &tUpdator::writeGain, blocks, status);
      case kFPGAWriteOffset:
        return writeTrimWord(updator, &tUpdator::writeOffset, blocks, status);
      case kFPGAReadGain:
        return readTrimWord(updator, &tUpdator::readGain, blocks, status);
      case kFPGAReadOffset:
        return readTrimWord(updator, &tUpdator::readOffset, blocks, status);
      case kFPGAUpdatorQenxLoadDefaults:
        return updator.loadDefaults(status);
      case kFPGAUpdatorQenxLoadFromEEPROM:
        return updator.loadFromEEPROM(status);
      case kFPGAUpdatorQenxResetConverters:
        return updator.resetConverters(status);
      default:
        return;
    }
  }
};

static tRegistered<tFPGAUpdatorQenxPrimitiveSupervisor> registration;

}  // namespace nKTVIBR100
