#include "primitives/qenx/tOverloadQenA.h"

#include "core/tModuleStatic.h"
#include "primitives/shared/tOverloadSupervisor.h"
#include "settings/tOverloadQenAPrimitiveSettings.h"

namespace nKTVIBR100 {

using tOverloadQenAPrimitiveSupervisor = tOverloadSupervisor<tOverloadQenAPrimitiveSettings, tOverloadQenA>;
static tRegistered<tOverloadQenAPrimitiveSupervisor> registration;

u32 tOverloadQenA::readMask(tStatus2& status) {
  if (status.isFatal()) return 0;
  // Each channel has a flag in both bytes.
  const u16 flags = _helper.readOverloadRegister(status);
  return static_cast<u8>(flags | flags >> 8);
}

}  // namespace nKTVIBR100
