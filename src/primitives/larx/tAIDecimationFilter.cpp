/*
 * Registers, through a static object, the supervisor that commits the decimation filter; a commit
 * passes the one decimation setting to the register map helper.
 */
#include "primitives/larx/tAIDecimationFilter.h"

#include "core/tModuleStatic.h"
#include "primitives/tSupervisorOf.h"

namespace nKTVIBR100 {

using tAIDecimationFilterPrimitiveSupervisor =
    tCommitOnlySupervisor<tAIDecimationFilterPrimitiveSettings, tAIDecimationFilter,
                          tSupervisorTraits{.restartsOnInitialize = true}>;
static tRegistered<tAIDecimationFilterPrimitiveSupervisor> registration;

}  // namespace nKTVIBR100
