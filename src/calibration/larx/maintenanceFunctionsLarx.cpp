#include "calibration/larx/tEEPROMLarxRuntimeManager.h"
#include "calibration/larx/tFPGAUpdatorLarxRuntimeManager.h"
#include "calibration/tCallByName.h"
#include "calibration/ziderav.h"

using namespace nKTVIBR100;

namespace {

using tEEPROM = tEEPROMLarxRuntimeManager;
using tUpdator = tFPGAUpdatorLarxRuntimeManager;

tCallByName callOn(const char* deviceName, i32* statusCode = nullptr, const char* function = __builtin_FUNCTION()) {
  static tLazyConfiguration configuration;
  return {configuration, deviceName, statusCode, function};
}

}  // namespace

void KTLarxwriteEEPROMU8(const char* deviceName, u32 address, u32 value) {
  callOn(deviceName).run<tEEPROM>(&tEEPROM::writeU8, address, static_cast<u8>(value), kForced);
}

void KTLarxwriteEEPROMU16(const char* deviceName, u32 address, u32 value) {
  callOn(deviceName).run<tEEPROM>(&tEEPROM::writeU16, address, static_cast<u16>(value), kForced);
}

void KTLarxwriteEEPROMU32(const char* deviceName, u32 address, u32 value) {
  callOn(deviceName).run<tEEPROM>(&tEEPROM::writeU32, address, value, kForced);
}

u8 KTLarxreadEEPROMU8(const char* deviceName, u32 address) {
  return callOn(deviceName).run<tEEPROM>(&tEEPROM::readU8, address, kNotForced);
}

u16 KTLarxreadEEPROMU16(const char* deviceName, u32 address) {
  return callOn(deviceName).run<tEEPROM>(&tEEPROM::readU16, address, kNotForced);
}

u32 KTLarxreadEEPROMU32(const char* deviceName, u32 address) {
  return callOn(deviceName).run<tEEPROM>(&tEEPROM::readU32, address, kNotForced);
}

void KTLarxwriteDisableEEPROM(const char* deviceName) { callOn(deviceName).run<tEEPROM>(&tEEPROM::writeDisable); }

void KTLarxwriteEnableEEPROM(const char* deviceName) { callOn(deviceName).run<tEEPROM>(&tEEPROM::writeEnable); }

void KTLarxwriteEEPROMChecksum(const char* deviceName, u32 checksumAddress) {
  callOn(deviceName).run<tEEPROM>(&tEEPROM::writeChecksum, checksumAddress);
}

u16 KTLarxreadEEPROMChecksum(const char* deviceName, u32 checksumAddress, i32* statusCode) {
  tCallByName call = callOn(deviceName, statusCode);
  const u16 stored = call.run<tEEPROM>(&tEEPROM::readChecksum, checksumAddress);
  return call.hasFailed() ? 0 : stored;
}

void KTLarxwriteAIGain(const char* deviceName, u16 channel, u32 word) {
  callOn(deviceName).run<tUpdator>(&tUpdator::writeAIGain, channel, word);
}

void KTLarxwriteAIOffset(const char* deviceName, u16 channel, u32 word) {
  callOn(deviceName).run<tUpdator>(&tUpdator::writeAIOffset, channel, word);
}

u32 KTLarxreadAIGain(const char* deviceName, u16 channel) {
  return callOn(deviceName).run<tUpdator>(&tUpdator::readAIGain, channel);
}

u32 KTLarxreadAIOffset(const char* deviceName, u16 channel) {
  return callOn(deviceName).run<tUpdator>(&tUpdator::readAIOffset, channel);
}
