#pragma once

#include <span>

#include "core/common.h"

namespace nKTVIBR100 {

// A board's EEPROM, for one caller at a time. Values are little-endian, and a failed read answers 0. An access that
// does not lie within the chip gives kErrorBadParameter and touches nothing.
class iEEPROM : public tHeapObject {
 public:
  virtual ~iEEPROM() = default;

  virtual u8 readU8(u32 address, bool forced, tStatus2& status) = 0;
  virtual u16 readU16(u32 address, bool forced, tStatus2& status) = 0;
  virtual u32 readU32(u32 address, bool forced, tStatus2& status) = 0;
  virtual void readBlock(u32 address, std::span<u8> bytes, bool forced, tStatus2& status) = 0;

  virtual void writeU8(u32 address, u8 value, bool forced, tStatus2& status) = 0;
  virtual void writeU16(u32 address, u16 value, bool forced, tStatus2& status) = 0;
  virtual void writeU32(u32 address, u32 value, bool forced, tStatus2& status) = 0;
  virtual void writeBlock(u32 address, std::span<const u8> bytes, bool forced, tStatus2& status) = 0;

  // The chip's latch. Every write sets it for itself.
  virtual void writeDisable(tStatus2& status) = 0;
  virtual void writeEnable(tStatus2& status) = 0;

  // Answers the stored checksum, also when that is wrong. A wrong one, or a chip of zeros, gives kErrorEEPROMInvalid.
  virtual u16 verifyChecksum(u32 checksumAddress, tStatus2& status) = 0;
  virtual void writeChecksum(u32 checksumAddress, tStatus2& status) = 0;
};

}  // namespace nKTVIBR100
