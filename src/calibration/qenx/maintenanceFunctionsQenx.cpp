#include "calibration/qenx/tEEPROMQenxRuntimeManager.h"
#include "calibration/qenx/tFPGAUpdatorQenxRuntimeManager.h"
#include "calibration/tCallByName.h"
#include "calibration/ziderav.h"

using namespace nKTVIBR100;

namespace {

using tEEPROM = tEEPROMQenxRuntimeManager;
using tUpdator = tFPGAUpdatorQenxRuntimeManager;

tCallByName callOn(const char* deviceName, i32* statusCode = nullptr, const char* function = __builtin_FUNCTION()) {
  static tLazyConfiguration configuration;
  return {configuration, deviceName, statusCode, function};
}

}  // namespace

void writeEEPROMU8(const char* deviceName, u32 address, u8 value) {
  callOn(deviceName).run<tEEPROM>(&tEEPROMRuntimeManager::writeU8, address, value, kForced);
}

void writeEEPROMU16(const char* deviceName, u32 address, u16 value) {
  callOn(deviceName).run<tEEPROM>(&tEEPROMRuntimeManager::writeU16, address, value, kForced);
}

void writeEEPROMU32(const char* deviceName, u32 address, u32 value) {
  callOn(deviceName).run<tEEPROM>(&tEEPROMRuntimeManager::writeU32, address, value, kForced);
}

u8 readEEPROMU8(const char* deviceName, u32 address) {
  return callOn(deviceName).run<tEEPROM>(&tEEPROMRuntimeManager::readU8, address, kForced);
}

u16 readEEPROMU16(const char* deviceName, u32 address) {
  return callOn(deviceName).run<tEEPROM>(&tEEPROMRuntimeManager::readU16, address, kForced);
}

u32 readEEPROMU32(const char* deviceName, u32 address) {
  return callOn(deviceName).run<tEEPROM>(&tEEPROMRuntimeManager::readU32, address, kForced);
}

void writeDisableEEPROM(const char* deviceName) { callOn(deviceName).run<tEEPROM>(&tEEPROM::writeDisable); }

void writeEnableEEPROM(const char* deviceName) { callOn(deviceName).run<tEEPROM>(&tEEPROM::writeEnable); }

void writeEEPROMChecksum(const char* deviceName, u32 checksumAddress) {
  callOn(deviceName).run<tEEPROM>(&tEEPROM::writeChecksum, checksumAddress);
}

u16 readEEPROMChecksum(const char* deviceName, u32 checksumAddress, i32* statusCode) {
  return callOn(deviceName, statusCode).run<tEEPROM>(&tEEPROM::readChecksum, checksumAddress);
}

void writeGain(const char* deviceName, u16 channel, u32 word) {
  callOn(deviceName).run<tUpdator>(&tUpdator::writeGain, channel, word);
}

void writeOffset(const char* deviceName, u16 channel, u32 word) {
  callOn(deviceName).run<tUpdator>(&tUpdator::writeOffset, channel, word);
}

u32 readGain(const char* deviceName, u16 channel) {
  return callOn(deviceName).run<tUpdator>(&tUpdator::readGain, channel);
}

u32 readOffset(const char* deviceName, u16 channel) {
  return callOn(deviceName).run<tUpdator>(&tUpdator::readOffset, channel);
}
