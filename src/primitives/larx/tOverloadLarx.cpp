#include "primitives/larx/tOverloadLarx.h"

#include "core/tModuleStatic.h"
#include "primitives/shared/tOverloadSupervisor.h"
#include "settings/tOverloadLarxPrimitiveSettings.h"

namespace nKTVIBR100 {

using tOverloadLarxPrimitiveSupervisor = tOverloadSupervisor<tOverloadLarxPrimitiveSettings, tOverloadLarx>;
static tRegistered<tOverloadLarxPrimitiveSupervisor> registration;

u32 tOverloadLarx::readMask(tStatus2& status) {
  constexpr u32 kSecondGroup = 16;
  u32 mask = 0;
  for (u32 channel = _channelCount; channel-- > 0;) {
    mask |= _helper.readChannelStatusBit1(channel, status) << channel;
    mask |= _helper.readChannelStatusBit0(channel, status) << (kSecondGroup + channel);
  }
  return mask;
}

}  // namespace nKTVIBR100
