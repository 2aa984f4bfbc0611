#include "primitives/qenx/tAnalogHWTriggerQenA.h"

#include "core/tModuleStatic.h"
#include "primitives/tSupervisorOf.h"

namespace nKTVIBR100 {
namespace {

constexpr u32 kTriggerSelection = 1;
// The registers have no room for the sign extension of a negative level.
constexpr u32 kLevelBits = 0xFFFFFF;

using tAnalogHWTriggerQenAPrimitiveSupervisor =
    tCommitOnlySupervisor<tAnalogHWTriggerQenAPrimitiveSettings, tAnalogHWTriggerQenA>;
tRegistered<tAnalogHWTriggerQenAPrimitiveSupervisor> registration;

}  // namespace

void tAnalogHWTriggerQenA::commit(tStatus2& status) {
  const bool isEnabled = settings().triggerEnable.get() != 0;
  if (isEnabled) {
    _helper.setTriggerSource(settings().triggerSource.get(), status);
    _helper.setTriggerCondition(settings().triggerCondition.get(), status);
    _helper.setTriggerLevelA(settings().triggerLevelA.get() & kLevelBits, status);
    _helper.setTriggerLevelB(settings().triggerLevelB.get() & kLevelBits, status);
    _helper.setTriggerControlBit(settings().triggerControl.get(), status);
  }
  _timing.setAnalogTriggerSelect(kTriggerSelection, isEnabled, status);
}

}  // namespace nKTVIBR100
