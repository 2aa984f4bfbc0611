#pragma once

#include "calibration/tEEPROMRuntimeManager.h"

namespace nKTVIBR100 {

// The family has no shadow, so the forced flag makes no difference and may be left out.
class tEEPROMQenxRuntimeManager final : public tEEPROMRuntimeManager {
 public:
  tEEPROMQenxRuntimeManager(std::string hostName, const tGUID& device, tStatus2& /*status*/)
      : tEEPROMRuntimeManager(std::move(hostName), device, "tEEPROMQenxRuntimeManager") {}

  void writeU8(u32 address, u8 value, tStatus2& status) { tBase::writeU8(address, value, kForced, status); }
  void writeU16(u32 address, u16 value, tStatus2& status) { tBase::writeU16(address, value, kForced, status); }
  void writeU32(u32 address, u32 value, tStatus2& status) { tBase::writeU32(address, value, kForced, status); }
  // Byte by byte, the least significant first.
  void writeU64(u32 address, u64 value, tStatus2& status);
  void writeBlock(u32 address, std::span<const u8> bytes, tStatus2& status) {
    tBase::writeBlock(address, bytes, kForced, status);
  }
  u8 readU8(u32 address, tStatus2& status) { return tBase::readU8(address, kForced, status); }
  u16 readU16(u32 address, tStatus2& status) { return tBase::readU16(address, kForced, status); }
  u32 readU32(u32 address, tStatus2& status) { return tBase::readU32(address, kForced, status); }
  void readBlock(u32 address, std::span<u8> bytes, tStatus2& status) {
    tBase::readBlock(address, bytes, kForced, status);
  }

  // Brings an EEPROM that still has dates instead of time stamps to the current format. The constants stay; the
  // passwords are reset, and the board reports no date until it is calibrated. Any other EEPROM is left alone.
  void upgradeFormat(tStatus2& status);

 private:
  using tBase = tEEPROMRuntimeManager;

  void addPrimitive(tStatus2& status) override;
  tField forcedField(bool /*forced*/) const override { return {}; }
  bool isPlausibleDate(u32 address, tStatus2& status);
};

}  // namespace nKTVIBR100
