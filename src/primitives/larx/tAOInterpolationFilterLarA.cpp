/*
 * Commits the output interpolation settings, the factor first and then a single bit. Both belong
 * to register 21 and go through checked setters, which share one status, so the second call sees
 * an error from the first.
 */
#include "primitives/larx/tAOInterpolationFilterLarA.h"

#include "core/tModuleStatic.h"
#include "primitives/tSupervisorOf.h"

namespace nKTVIBR100 {

using tAOInterpolationFilterLarAPrimitiveSupervisor =
    tCommitOnlySupervisor<tAOInterpolationFilterLarAPrimitiveSettings, tAOInterpolationFilterLarA,
                          kOutputSupervisorTraits>;
static tRegistered<tAOInterpolationFilterLarAPrimitiveSupervisor> registration;

void tAOInterpolationFilterLarA::commit(tStatus2& status) {
  _helper.setRegister21Bits3To5Checked(settings().interpolationFactor.get(), status);
  _helper.setRegister21Bit2Checked(settings().register21Bit2.get(), status);
}

}  // namespace nKTVIBR100
