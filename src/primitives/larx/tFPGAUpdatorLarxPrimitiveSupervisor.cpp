/*
 * Turns control commands into calls on a tFPGAUpdatorLarx. runCommand picks the method by code.
 * The gain and offset commands share two helpers, which are told by a member pointer which word to
 * reach, so inputs and outputs need no code of their own.
 */
#include "core/tModuleStatic.h"
#include "primitives/larx/tFPGAUpdatorLarx.h"
#include "primitives/shared/tCommandSupervisorOf.h"
#include "primitives/shared/trimCommands.h"
#include "settings/tFPGAUpdatorLarxPrimitiveSettings.h"

namespace nKTVIBR100 {

class tFPGAUpdatorLarxPrimitiveSupervisor final
    : public tCommandSupervisorOf<tFPGAUpdatorLarxPrimitiveSupervisor, tFPGAUpdatorLarxPrimitiveSettings,
                                  tFPGAUpdatorLarx, kFPGAWriteGain, kFPGAUpdatorLarxReadTemperatureB> {
  void runCommand(u32 code, tCommandBlocks& blocks, tStatus2& status) override {
    using tUpdator = tFPGAUpdatorLarx;
    tUpdator& updator = hardware();
    switch (code) {
      case kFPGAWriteGain:
        return writeTrimWord(updator, &tUpdator::writeAIGain, blocks, status);
      case kFPGAWriteOffset:
        return writeTrimWord(updator, &tUpdator::writeAIOffset, blocks, status);
      case kFPGAReadGain:
        return readTrimWord(updator, &tUpdator::readAIGain, blocks, status);
      case kFPGAReadOffset:
        return readTrimWord(updator, &tUpdator::readAIOffset, blocks, status);
      case kFPGAUpdatorLarxWriteAOGain:
        return writeTrimWord(updator, &tUpdator::writeAOGain, blocks, status);
      case kFPGAUpdatorLarxWriteAOOffset:
        return writeTrimWord(updator, &tUpdator::writeAOOffset, blocks, status);
      case kFPGAUpdatorLarxReadAOGain:
        return readTrimWord(updator, &tUpdator::readAOGain, blocks, status);
      case kFPGAUpdatorLarxReadAOOffset:
        return readTrimWord(updator, &tUpdator::readAOOffset, blocks, status);
      case kFPGAUpdatorLarxWriteTimebaseTrim:
        // Blocks the caller: once the trim has been sent, the command takes at least 300 ms.
        return updator.runUpdate(blocks.take<u32>(), status);
      case kFPGAUpdatorLarxLoadDefaults:
        // Overwrites the gain and offset of every channel with neutral words. Loading from the
        // EEPROM afterwards does not bring them back, since that command loads the trim alone.
        return updator.resetCalibration(status);
      case kFPGAUpdatorLarxLoadFromEEPROM:
        return updator.loadFromEEPROM(status);
      case kFPGAUpdatorLarxPulseReset:
        return updator.pulseReset(status);
      case kFPGAUpdatorLarxReadTemperatureA:
        // The status is captured by reference, so a failed read shows in the status that the
        // caller of runCommand passed.
        return blocks.answer([&] { return updator.readTemperatureA(status); });
      case kFPGAUpdatorLarxReadTemperatureB:
        return blocks.answer([&] { return updator.readTemperatureB(status); });
      default:
        // A code without a case of its own is passed over without an error.
        return;
    }
  }

  // Unlike the others, this one reports a failure.
  void cleanup(tStatus2& status) override {
    // Sent only while committed, so a cleanup without a commit does nothing. The uncommit works on
    // the status that runAnyway hands it, not directly on the caller's.
    if (isCommitted()) runAnyway(status, [&](tStatus2& own) { control(kControlUncommit, nullptr, nullptr, own); });
  }
};

static tRegistered<tFPGAUpdatorLarxPrimitiveSupervisor> registration;

}  // namespace nKTVIBR100
