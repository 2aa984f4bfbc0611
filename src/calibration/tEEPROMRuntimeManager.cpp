#include "calibration/tEEPROMRuntimeManager.h"

#include "core/controlCodes.h"

namespace nKTVIBR100 {

void tEEPROMRuntimeManager::writeU8(u32 address, u8 value, bool forced, tStatus2& status) {
  send(kEEPROMWriteU8, {address, value, forcedField(forced)}, status);
}

void tEEPROMRuntimeManager::writeU16(u32 address, u16 value, bool forced, tStatus2& status) {
  send(kEEPROMWriteU16, {address, value, forcedField(forced)}, status);
}

void tEEPROMRuntimeManager::writeU32(u32 address, u32 value, bool forced, tStatus2& status) {
  send(kEEPROMWriteU32, {address, value, forcedField(forced)}, status);
}

void tEEPROMRuntimeManager::writeBlock(u32 address, std::span<const u8> bytes, bool forced, tStatus2& status) {
  exchange(kEEPROMWriteBlock, {address, static_cast<u32>(bytes.size()), forcedField(forced)}, bytes, {}, status);
}

u8 tEEPROMRuntimeManager::readU8(u32 address, bool forced, tStatus2& status) {
  return ask<u8>(kEEPROMReadU8, {address, forcedField(forced)}, status);
}

u16 tEEPROMRuntimeManager::readU16(u32 address, bool forced, tStatus2& status) {
  return ask<u16>(kEEPROMReadU16, {address, forcedField(forced)}, status);
}

u32 tEEPROMRuntimeManager::readU32(u32 address, bool forced, tStatus2& status) {
  return ask<u32>(kEEPROMReadU32, {address, forcedField(forced)}, status);
}

void tEEPROMRuntimeManager::readBlock(u32 address, std::span<u8> bytes, bool forced, tStatus2& status) {
  exchange(kEEPROMReadBlock, {address, static_cast<u32>(bytes.size()), forcedField(forced)}, {}, bytes, status);
}

void tEEPROMRuntimeManager::writeDisable(tStatus2& status) { send(kEEPROMWriteDisable, {}, status); }

void tEEPROMRuntimeManager::writeEnable(tStatus2& status) { send(kEEPROMWriteEnable, {}, status); }

void tEEPROMRuntimeManager::writeChecksum(u32 checksumAddress, tStatus2& status) {
  send(kEEPROMWriteChecksum, {checksumAddress}, status);
}

u16 tEEPROMRuntimeManager::readChecksum(u32 checksumAddress, tStatus2& status) {
  return ask<u16>(kEEPROMReadChecksum, {checksumAddress}, status);
}

}  // namespace nKTVIBR100
