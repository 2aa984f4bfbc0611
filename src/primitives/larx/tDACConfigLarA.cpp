/*
 * Commits the output converter's settings in a fixed order: register 40 is written and waited for,
 * and only then is the oversampling ratio set, with the same status.
 */
#include "primitives/larx/tDACConfigLarA.h"

#include "core/tModuleStatic.h"
#include "primitives/tSupervisorOf.h"

namespace nKTVIBR100 {

using tDACConfigLarAPrimitiveSupervisor =
    tCommitOnlySupervisor<tDACConfigLarAPrimitiveSettings, tDACConfigLarA, kOutputSupervisorTraits>;
static tRegistered<tDACConfigLarAPrimitiveSupervisor> registration;

void tDACConfigLarA::commit(tStatus2& status) {
  _helper.writeRegister40AndWait(settings().register40Value.get(), status);
  _helper.setDACOversamplingRatio(settings().dacOversamplingRatio.get(), status);
}

}  // namespace nKTVIBR100
