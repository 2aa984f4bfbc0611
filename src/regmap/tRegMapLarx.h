#pragma once

#include "regmap/tRegMap.h"

namespace nKTVIBR100 {

// The 63 32-bit registers of a Larx board's FPGA, each at a bus offset of its own.
class tRegMapLarx final : public tRegMap {
 public:
  static constexpr const char* kComponent = "KTLarxRegMapHelperp";

  // A register's class is that of its kind; all else about it stands in its row of the table.
  typedef nKTVIBR100::tNoShadowRegister tNoShadowRegister, tRegister20, tRegister24, tRegister26, tRegister28;
  typedef tShadowedRegister tGenericRegister, tRegister12To15, tRegister25, tRegister27, tRegister33, tRegister42,
      tRegister58, tRegister62;
  typedef tWritableRegister tRegister00, tRegister01, tRegister02, tRegister03, tRegister04, tRegister05, tRegister06,
      tRegister07, tRegister08To11, tRegister16To19, tRegister21, tRegister22To23, tRegister29To32, tRegister34,
      tRegister35, tRegister36, tRegister37, tRegister38, tRegister39, tRegister40, tRegister41, tRegister43,
      tRegister44, tRegister45, tRegister46, tRegister47, tRegister48, tRegister49, tRegister50, tRegister51,
      tRegister52To53, tRegister54To55, tRegister56, tRegister57, tRegister59, tRegister60, tRegister61;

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
