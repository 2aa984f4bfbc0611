/*
 * Writes the analogue trigger settings to the FPGA and then sets the timing controller's trigger
 * selection to match. The trigger counts as enabled only if the setting is exactly 1.
 */
#include "primitives/larx/tAnalogHWTriggerLarx.h"

#include "core/tModuleStatic.h"
#include "primitives/shared/analogTrigger.h"
#include "primitives/tSupervisorOf.h"

namespace nKTVIBR100 {

using tAnalogHWTriggerLarxPrimitiveSupervisor =
    tCommitOnlySupervisor<tAnalogHWTriggerLarxPrimitiveSettings, tAnalogHWTriggerLarx>;
static tRegistered<tAnalogHWTriggerLarxPrimitiveSupervisor> registration;

void tAnalogHWTriggerLarx::commit(tStatus2& status) {
  const bool isEnabled = settings().triggerEnable.get() == 1;
  _helper.setTriggerEnable(settings().triggerEnable.get(), status);
  if (isEnabled) {
    _helper.setTriggerSource(settings().triggerSource.get(), status);
    _helper.setTriggerCondition(settings().triggerCondition.get(), status);
    _helper.setTriggerLevelA(toTriggerLevelBits(settings().triggerLevelA.get()), status);
    _helper.setTriggerLevelB(toTriggerLevelBits(settings().triggerLevelB.get()), status);
  }
  // Called in both cases, so that a commit with the trigger disabled also passes that on to the
  // timing controller.
  _timing.setAnalogTriggerSelect(kTriggerSelection, isEnabled, status);
}

}  // namespace nKTVIBR100
