#include "core/iEventGenerator.h"
#include "core/tModuleStatic.h"

namespace nKTVIBR100 {

static tRegistered<iEventGeneratorSupervisor> registrations;

}  // namespace nKTVIBR100
