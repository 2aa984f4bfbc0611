#include "primitives/qenx/tFPGAUpdatorQenx.h"

#include "regmap/tRegMapHelperQenA.h"

namespace nKTVIBR100 {

void tFPGAUpdatorQenx::writeGain(u32 channel, u32 word, tStatus2& status) {
  if (status.isNotFatal()) _helper.setGain(channel, word, status);
}

void tFPGAUpdatorQenx::writeOffset(u32 channel, u32 word, tStatus2& status) {
  if (status.isNotFatal()) _helper.setOffset(channel, word, status);
}

u32 tFPGAUpdatorQenx::readGain(u32 channel, tStatus2& status) const {
  return status.isFatal() ? 0 : _helper.getGain(channel, status);
}

u32 tFPGAUpdatorQenx::readOffset(u32 channel, tStatus2& status) const {
  return status.isFatal() ? 0 : _helper.getOffset(channel, status);
}

void tFPGAUpdatorQenx::loadDefaults(tStatus2& status) {
  for (u32 channel = 0; channel < _channelCount; ++channel) {
    writeGain(channel, kNeutralGain, status);
    writeOffset(channel, kNeutralOffset, status);
  }
}

void tFPGAUpdatorQenx::loadFromEEPROM(tStatus2& status) {
  for (u32 channel = 0; channel < _channelCount; ++channel) {
    writeGain(channel, readConstant(iEEPROMCalMap::kGain, channel, status), status);
    writeOffset(channel, readConstant(iEEPROMCalMap::kOffset, channel, status), status);
  }
}

void tFPGAUpdatorQenx::resetConverters(tStatus2& status) {
  if (status.isFatal()) return;
  _helper.writeConverterResetLine(0, status);
  _helper.writeConverterResetLine(1, status);
}

u32 tFPGAUpdatorQenx::readConstant(u32 kind, u32 channel, tStatus2& status) {
  const u32 address =
      _map.getConstantAddress(iEEPROMCalMap::kInput, kind, channel, tEEPROMCalMapQenx::kRangeCode, status);
  return _eeprom.readU32(address, kForced, status);
}

}  // namespace nKTVIBR100
