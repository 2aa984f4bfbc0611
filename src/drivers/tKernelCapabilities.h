#pragma once

#include <string>

#include "caps/tCaps.h"
#include "platform/framework/controlBlocks.h"

namespace nKTVIBR100 {

using nKTWUL100::iControlParameterBlock;

// What a driver needs to know of its device. The initializer sends it with kDriverControlCreateHardware.
struct tKernelCapabilities {
  // Answers the size of the block that holds the record; all ones on failure.
  u32 fillFromCaps(const nKTVIBCAPS100::tCaps* caps, tStatus2& status);

  void writeExternal(iControlParameterBlock& block, tStatus2& status) const;
  void readExternal(iControlParameterBlock& block, tStatus2& status);

  // In the order in which they travel.
  std::string registrarClassName;
  u32 aiChannelCount = 0;
  u32 aoChannelCount = 0;
  u32 ddsWord = 0;         // the tuning word to start with
  u32 converterRatio = 0;  // the oversampling ratio to start with
  u32 settleTime = 0;      // microseconds, after a converter reset
  u8 aiDivider = 0;        // the clock dividers to start with
  u8 aoDivider = 0;
};

}  // namespace nKTVIBR100
