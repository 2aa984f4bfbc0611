#pragma once

#include "regmap/tRegMap.h"

namespace nKTVIBR100 {

// The 63 32-bit registers of a Larx board's FPGA, each at a bus offset of its own.
class tRegMapLarx final : public tRegMap {
 public:
  static constexpr const char* kComponent = "KTLarxRegMapHelperp";

  tRegMapLarx(u32 deviceNumber, u32 addressSpaceArgument, tStatus2* status);

  void resetToDefaults(tStatus2* status) { resetShadows(status); }

  bool isRegisterWritable(u32 identifier, tStatus2* status);
  // Flushes the register if it is dirty or the write is forced.
  void writeRegister(u32 identifier, tStatus2* status, bool force);
  // Flushes, in index order, the dirty registers or, when forced, all writable ones; then synchronises the bus.
  void flushAll(tStatus2* status, bool force);
  void writeStrobe180(u32 value, tStatus2* status);
};

}  // namespace nKTVIBR100
