#pragma once

#include "calibration/tSinglePrimitiveRuntime.h"
#include "primitives/shared/iEEPROM.h"

namespace nKTVIBR100 {

// The EEPROM of a device of either family, for code outside the driver. The operations are those of iEEPROM.
class tEEPROMRuntimeManager : public tSinglePrimitiveRuntime {
 public:
  void writeU8(u32 address, u8 value, bool forced, tStatus2& status);
  void writeU16(u32 address, u16 value, bool forced, tStatus2& status);
  void writeU32(u32 address, u32 value, bool forced, tStatus2& status);
  void writeBlock(u32 address, std::span<const u8> bytes, bool forced, tStatus2& status);
  u8 readU8(u32 address, bool forced, tStatus2& status);
  u16 readU16(u32 address, bool forced, tStatus2& status);
  u32 readU32(u32 address, bool forced, tStatus2& status);
  void readBlock(u32 address, std::span<u8> bytes, bool forced, tStatus2& status);
  void writeDisable(tStatus2& status);
  void writeEnable(tStatus2& status);
  void writeChecksum(u32 checksumAddress, tStatus2& status);
  // Answers the stored checksum, also when that is wrong and gives kErrorEEPROMInvalid.
  u16 readChecksum(u32 checksumAddress, tStatus2& status);

 protected:
  using tSinglePrimitiveRuntime::tSinglePrimitiveRuntime;

 private:
  // How the flag travels in the family's commands.
  virtual tField forcedField(bool forced) const = 0;
};

}  // namespace nKTVIBR100
