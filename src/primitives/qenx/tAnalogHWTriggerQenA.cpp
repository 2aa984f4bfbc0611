#include "primitives/qenx/tAnalogHWTriggerQenA.h"

#include "core/tModuleStatic.h"
#include "primitives/shared/analogTrigger.h"
#include "primitives/tSupervisorOf.h"

namespace nKTVIBR100 {
namespace {

using tAnalogHWTriggerQenAPrimitiveSupervisor =
    tCommitOnlySupervisor<tAnalogHWTriggerQenAPrimitiveSettings, tAnalogHWTriggerQenA>;
tRegistered<tAnalogHWTriggerQenAPrimitiveSupervisor> registration;

}  // namespace

void tAnalogHWTriggerQenA::commit(tStatus2& status) {
  const bool isEnabled = settings().triggerEnable.get() != 0;
  if (isEnabled) {
    _helper.setTriggerSource(settings().triggerSource.get(), status);
    _helper.setTriggerCondition(settings().triggerCondition.get(), status);
    _helper.setTriggerLevelA(toTriggerLevelBits(settings().triggerLevelA.get()), status);
    _helper.setTriggerLevelB(toTriggerLevelBits(settings().triggerLevelB.get()), status);
    _helper.setTriggerControlBit(settings().triggerControl.get(), status);
  }
  _timing.setAnalogTriggerSelect(kTriggerSelection, isEnabled, status);
}

}  // namespace nKTVIBR100
