#include "core/iEventGenerator.h"
#include "core/iRoutableRegistrar.h"
#include "core/tModuleStatic.h"

namespace nKTVIBR100 {

static tRegistered<iEventGeneratorSupervisor, iRoutableRegistrar> registrations;

}  // namespace nKTVIBR100
