/*
 * Moves gain and offset words and the timebase trim between callers, the EEPROM and the FPGA's
 * registers. The channel loads ask the address map where a constant lies, read it unforced and
 * hand it to the same write methods that a caller can use directly. The map is a constant member
 * that stays on the working area, which is why unforced reads can be answered by the shadow.
 */
#include "primitives/larx/tFPGAUpdatorLarx.h"

#include <algorithm>

#include "core/pollUntil.h"
#include "core/timers.h"
#include "regmap/tRegMapHelperLarx.h"

namespace nKTVIBR100 {
namespace {

using tMap = iEEPROMCalMap;

constexpr tOrigin kOrigin{kComponentName, "tFPGAUpdatorLarx"};

constexpr u32 kTrimSettleMicroseconds = 300000;
constexpr u32 kTrimPolls = 330;  // a millisecond apart

}  // namespace

void tFPGAUpdatorLarx::writeAIGain(u32 channel, u32 word, tStatus2& status) {
  _helper.setAIGain(channel, word, status);
}

void tFPGAUpdatorLarx::writeAIOffset(u32 channel, u32 word, tStatus2& status) {
  _helper.setAIOffset(channel, word, status);
}

void tFPGAUpdatorLarx::writeAOGain(u32 output, u32 word, tStatus2& status) { _helper.setAOGain(output, word, status); }

void tFPGAUpdatorLarx::writeAOOffset(u32 output, u32 word, tStatus2& status) {
  _helper.setAOOffset(output, word, status);
}

u32 tFPGAUpdatorLarx::readAIGain(u32 channel, tStatus2& status) const { return _helper.getAIGain(channel, status); }

u32 tFPGAUpdatorLarx::readAIOffset(u32 channel, tStatus2& status) const { return _helper.getAIOffset(channel, status); }

u32 tFPGAUpdatorLarx::readAOGain(u32 output, tStatus2& status) const { return _helper.getAOGain(output, status); }

u32 tFPGAUpdatorLarx::readAOOffset(u32 output, tStatus2& status) const { return _helper.getAOOffset(output, status); }

void tFPGAUpdatorLarx::loadAIChannelCalibration(u32 channel, u32 rangeCode, tStatus2& status) {
  // Gain and offset both belong to one range, so a channel whose range changes needs the pair
  // loaded again.
  writeAIGain(channel, readConstant(tMap::kInput, tMap::kGain, channel, rangeCode, status), status);
  writeAIOffset(channel, readConstant(tMap::kInput, tMap::kOffset, channel, rangeCode, status), status);
}

void tFPGAUpdatorLarx::loadAOChannelCalibration(u32 output, u32 rangeCode, tStatus2& status) {
  writeAOGain(output, readConstant(tMap::kOutput, tMap::kGain, output, rangeCode, status), status);
  writeAOOffset(output, readConstant(tMap::kOutput, tMap::kOffset, output, rangeCode, status), status);
}

void tFPGAUpdatorLarx::loadFromEEPROM(tStatus2& status) {
  const u32 trim = _eeprom.readU32(_map.getTimebaseTrimAddress(), kNotForced, status);
  // A stored word above 1023 is cut to 1023.
  _helper.writeSerialWord(std::min(trim, kLargestTrim), status);
}

void tFPGAUpdatorLarx::runUpdate(u32 trim, tStatus2& status) {
  _helper.writeSerialWord(trim, status);
  // Without a trim on its way there is nothing to wait for, so a failure skips the 300 ms sleep.
  if (status.isFatal()) return;

  tTimerEfficient settling;
  settling.setTimeout(kTrimSettleMicroseconds, kMicroseconds, &status.code());
  settling.start(&status.code());
  _helper.writeRegister46(kTrimSettleMicroseconds, status);
  settling.waitUntilExpired(&status.code());

  // A fatal status ends the polling too, so a failed read keeps its own error and is not followed
  // by hundreds of further looks, a millisecond apart.
  const auto hasSettled = [&] { return _helper.readRegister46(status) == 0 || status.isFatal(); };
  const auto pause = [&] { sleepFor<tTimerPrecise>(1, kMilliseconds, &status.code()); };
  if (!pollUntil(hasSettled, kTrimPolls, pause, tAtLimit::kLookAndGiveUp)) kOrigin.raise(status, kErrorConverterBusy);
}

void tFPGAUpdatorLarx::resetCalibration(tStatus2& status) {
  for (u32 channel = 0; channel < tRegMapHelperLarx::kMostChannels; ++channel) {
    // Inputs and outputs can differ in number, so an index is checked against both counts; one
    // past the last output still gets its input words.
    if (channel < _helper.getChannelCount()) {
      writeAIGain(channel, kNeutralGain, status);
      writeAIOffset(channel, kNeutralOffset, status);
    }
    if (channel < _helper.getOutputCount()) {
      writeAOGain(channel, kNeutralGain, status);
      writeAOOffset(channel, kNeutralOffset, status);
    }
  }
}

void tFPGAUpdatorLarx::pulseReset(tStatus2& status) { _helper.pulseRegister5Bit1(status); }

i16 tFPGAUpdatorLarx::readTemperatureA(tStatus2& status) { return _helper.readRegister33Bits10To19(status); }

i16 tFPGAUpdatorLarx::readTemperatureB(tStatus2& status) { return _helper.readRegister33Bits0To9(status); }

u32 tFPGAUpdatorLarx::readConstant(u32 direction, u32 kind, u32 channel, u32 rangeCode, tStatus2& status) {
  // An unknown range code makes the address 0 and the status fatal, so the word returned means
  // something only while the status is not fatal.
  return _eeprom.readU32(_map.getConstantAddress(direction, kind, channel, rangeCode, status), kNotForced, status);
}

}  // namespace nKTVIBR100
