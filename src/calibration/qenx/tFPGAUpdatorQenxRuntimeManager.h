#pragma once

#include "calibration/tSinglePrimitiveRuntime.h"
#include "core/controlCodes.h"
#include "core/names.h"
#include "settings/tFPGAUpdatorQenxPrimitiveSettings.h"

namespace nKTVIBR100 {

// A device's tFPGAUpdatorQenx, for code outside the driver.
class tFPGAUpdatorQenxRuntimeManager final : public tSinglePrimitiveRuntime {
 public:
  tFPGAUpdatorQenxRuntimeManager(std::string hostName, const tGUID& device, tStatus2& /*status*/)
      : tSinglePrimitiveRuntime(std::move(hostName), device, "tFPGAUpdatorQenxRuntimeManager") {}

  void writeGain(u32 channel, u32 word, tStatus2& status) { send(kFPGAWriteGain, {channel, word}, status); }
  void writeOffset(u32 channel, u32 word, tStatus2& status) { send(kFPGAWriteOffset, {channel, word}, status); }
  u32 readGain(u32 channel, tStatus2& status) { return ask<u32>(kFPGAReadGain, {channel}, status); }
  u32 readOffset(u32 channel, tStatus2& status) { return ask<u32>(kFPGAReadOffset, {channel}, status); }
  // Gives every channel the neutral pair.
  void sendCommand260(tStatus2& status) { send(kFPGAUpdatorQenxLoadDefaults, {}, status); }

 private:
  void addPrimitive(tStatus2& status) override { add<tFPGAUpdatorQenxPrimitiveSettings>(kFPGAUpdatorQenxName, status); }
};

}  // namespace nKTVIBR100
