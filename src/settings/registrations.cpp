#include "core/tModuleStatic.h"
#include "settings/tAIDecimationFilterPrimitiveSettings.h"

namespace nKTVIBR100 {

static tRegistered<tAIDecimationFilterPrimitiveSettings> registrations;

}  // namespace nKTVIBR100
