#pragma once

#include "calibration/tEEPROMRuntimeManager.h"
#include "core/controlCodes.h"
#include "core/names.h"
#include "settings/tEEPROMLarxPrimitiveSettings.h"

namespace nKTVIBR100 {

// The shadow belongs to the device (see tEEPROMLarx), so what is written there outlasts a close.
class tEEPROMLarxRuntimeManager final : public tEEPROMRuntimeManager {
 public:
  tEEPROMLarxRuntimeManager(std::string hostName, const tGUID& device, tStatus2& /*status*/)
      : tEEPROMRuntimeManager(std::move(hostName), device, "tEEPROMLarxRuntimeManager") {}

  void commitShadowRegion(u32 base, u32 offset, u32 length, tStatus2& status) {
    send(kEEPROMCommitShadowRegion, {base, offset, length}, status);
  }
  void reloadShadow(tStatus2& status) { send(kEEPROMReloadShadow, {}, status); }

 private:
  void addPrimitive(tStatus2& status) override { add<tEEPROMLarxPrimitiveSettings>(kEEPROMLarxName, status); }
  tField forcedField(bool forced) const override { return u32{forced}; }
};

}  // namespace nKTVIBR100
