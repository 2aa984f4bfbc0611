// Construction, the board's defaults, and the operations that set or read a field and no more.

#include "regmap/tRegMapHelperLarx.h"

#include <algorithm>

#include "regmap/larxFields.h"

namespace nKTVIBR100 {

using namespace nLarxFields;

namespace {

// Each in the order of its codes.
constexpr u32 kFactors[] = {1, 2, 4, 8, 16, 32, 64, 128};
constexpr u32 kSharedDivisors[] = {2, 4, 8, 16, 32, 64, 128, 256};
constexpr u32 kADCRatios[] = {256, 128, 64};
constexpr u32 kDACRatios[] = {512, 256, 128};

constexpr u32 kDefaultDDSWord = 0x431BDE82;
constexpr u32 kHighestTriggerLevel = 0xFFFFFF;
constexpr u32 kNeutralGain = 0x800000;

constexpr i16 signExtend10(u32 field) { return static_cast<i16>(field < 0x200 ? field : field - 0x400); }

}  // namespace

tRegMapHelperLarx::tRegMapHelperLarx(tRegMapLarx* map, u32 channelCount, u32 outputCount, tStatus2& status)
    : _map(*map) {
  if (channelCount > kMostChannels || outputCount > kMostOutputs) {
    kOrigin.raise(status, kErrorBadParameter);
    return;
  }
  _channelCount = channelCount;
  _outputCount = outputCount;
  setBoardDefaults(status);
}

void tRegMapHelperLarx::setBoardDefaults(tStatus2& status) {
  const auto set = [&](tFieldID id, u32 value) { _map.set(id, value, status); };
  const auto clear = [&](tFieldID first, tFieldID last) {
    for (tFieldID id = first; id.field <= last.field; ++id.field) set(id, 0);
  };

  pulseRegister57Bit0(status);
  for (const u32 unused : {0, 1}) clear({unused, 1}, {unused, 8});

  set(kDDSWord, kDefaultDDSWord);
  clear(kRegister3Bit0, kRegister3Bits15To16);
  set(kRegister4Bits0To3, 9);
  set(kAIDivider, 1);
  clear(kAODivider, kRegister4Bits24To26);
  set(kRegister4Bit28, 0);

  set(kRegister5Bit0, 1);
  set(kRegister5Bit2, 0);
  clear(kOversamplingRatio, kTriggerEnable);
  set(kRegister5Bit16, 1);
  set(kRegister5Bit17, 1);
  set(kSecondCalibrationSource, 0);
  set(kTriggerLevelA, kHighestTriggerLevel);
  set(kTriggerLevelB, 0);

  for (u32 channel = 0; channel < kMostChannels; ++channel) {
    for (const tFieldID id : {kInputEnable, kInputGain, kInputBit9, kAIOffset}) set(id.ofChannel(channel), 0);
    set(kAIGain.ofChannel(channel), kNeutralGain);
  }
  for (u32 channel = 0; channel < _channelCount; ++channel) {
    for (const u32 relay : kRelays) setChannelMode(channel, relay, relay == kRelay7 ? kPosition1 : kPosition2, status);
  }

  set(kRegister21Bit0, 1);
  clear(kRegister21Bit2, kRegister21Bit6);
  writeRegister40AndWait(0, status);
  set(kDACOversamplingRatio, 2);
  set(kRegister21Bit9, 1);
  set(kRegister21Bit10, 1);

  for (u32 output = 0; output < kMostOutputs; ++output) {
    set(kOutputBit0.ofChannel(output), 0);
    _map.write(kOutputAttenuation.ofChannel(output), kMostAttenuation, status);
    _map.write(kOutputBit3.ofChannel(output), 0, status);
    set(kOutputBit4.ofChannel(output), 0);
    set(kAOGain.ofChannel(output), kNeutralGain);
    set(kAOOffset.ofChannel(output), 0);
  }

  set(kDecimation, 1);
  clear(kEEPROMSelect, kTrimFrame);
  set(kRegister43Bit3, 1);
  set(kRegister59Bit10, 0);
  set(kDDSSetting, 32);

  commit(status, kForced);
  pulseRegister21Bit0(status);
  pulseRegister5Bit1(status);
  pulseRegister21Bit1(status);
  pulseRegister21Bit0(status);
  commitWithSettling(status, kForced);
  programRegisters36To40(status);
}

// Clocks

void tRegMapHelperLarx::writeDDSWord(u32 word, tStatus2& status) { _map.write(kDDSWord, word, status); }
void tRegMapHelperLarx::setRegister61Field(u32 value, tStatus2& status) { _map.write(kDDSSetting, value, status); }

void tRegMapHelperLarx::setRegister3Bits1To2Checked(u32 value, tStatus2& status) {
  if (accept(value <= 3, status, 696)) _map.write(kRegister3Bits1To2, value, status, kForced);
}

void tRegMapHelperLarx::setRegister3Bits3To6Checked(u32 value, tStatus2& status) {
  if (accept(value <= 9, status, 780)) _map.write(kRegister3Bits3To6, value, status, kForced);
}

void tRegMapHelperLarx::setRegister3Bits15To16Checked(u32 value, tStatus2& status) {
  if (accept(value <= 1, status, 861)) _map.write(kRegister3Bits15To16, value, status, kForced);
}

void tRegMapHelperLarx::pulseRegister3Bit0(tStatus2& status) {
  for (const u32 level : {1, 0}) _map.write(kRegister3Bit0, level, status, kForced);
}

void tRegMapHelperLarx::setAIDivider(u32 divisor, tStatus2& status) {
  writeChoice(kAIDivider, divisor, kFactors, status, 1099);
}

void tRegMapHelperLarx::setAODivider(u32 divisor, tStatus2& status) {
  writeChoice(kAODivider, divisor, kFactors, status, 1250);
}

void tRegMapHelperLarx::setRegister56Checked(u32 divisor, tStatus2& status) {
  writeChoice(kSharedDivider, divisor, kSharedDivisors, status, 6623);
}

void tRegMapHelperLarx::pulseRegister57Bit0(tStatus2& status) { pulseLow(kBoardRestart, status, kForced); }

// Input converters

void tRegMapHelperLarx::setOversamplingRatio(u32 ratio, tStatus2& status) {
  writeChoice(kOversamplingRatio, ratio, kADCRatios, status, 2108);
}

void tRegMapHelperLarx::setDecimationField(u32 value, tStatus2& status) { _map.write(kDecimation, value, status); }
void tRegMapHelperLarx::pulseRegister5Bit0(tStatus2& status) { pulseLow(kRegister5Bit0, status); }
void tRegMapHelperLarx::pulseRegister5Bit1(tStatus2& status) { pulseLow(kRegister5Bit1, status); }
void tRegMapHelperLarx::clearOverload(tStatus2& status) { pulseLow(kOverloadClear, status); }

u32 tRegMapHelperLarx::readChannelStatusBit0(u32 channel, tStatus2& status) {
  return accept(channel < _channelCount, status, 4488) ? readOrZero(kInputStatusBit0.ofChannel(channel), status) : 0;
}

u32 tRegMapHelperLarx::readChannelStatusBit1(u32 channel, tStatus2& status) {
  return accept(channel < _channelCount, status, 4442) ? readOrZero(kInputStatusBit1.ofChannel(channel), status) : 0;
}

u32 tRegMapHelperLarx::readRegister42Bit4(tStatus2& status) { return _map.read(kADCBusy, status) != 0 ? 1 : 0; }

// Analog trigger

void tRegMapHelperLarx::setTriggerCondition(u32 value, tStatus2& status) {
  if (accept(value <= 5, status, 2393)) _map.write(kTriggerCondition, value, status);
}

void tRegMapHelperLarx::setTriggerSource(u32 channel, tStatus2& status) {
  if (accept(channel < _channelCount, status, 2473)) _map.write(kTriggerSource, channel, status);
}

void tRegMapHelperLarx::setTriggerEnable(u32 value, tStatus2& status) {
  if (accept(value <= 1, status, 2556)) _map.write(kTriggerEnable, value, status);
}

void tRegMapHelperLarx::setTriggerLevelA(u32 level, tStatus2& status) { _map.write(kTriggerLevelA, level, status); }
void tRegMapHelperLarx::setTriggerLevelB(u32 level, tStatus2& status) { _map.write(kTriggerLevelB, level, status); }

// Output converter

void tRegMapHelperLarx::setRegister21Bit2Checked(u32 value, tStatus2& status) {
  if (accept(value <= 1, status, 4925)) _map.write(kRegister21Bit2, value, status);
}

void tRegMapHelperLarx::setRegister21Bits3To5Checked(u32 factor, tStatus2& status) {
  writeChoice(kInterpolationFactor, factor, kFactors, status, 5013);
}

void tRegMapHelperLarx::setDACOversamplingRatio(u32 ratio, tStatus2& status) {
  writeChoice(kDACOversamplingRatio, ratio, kDACRatios, status, 5211);
}

void tRegMapHelperLarx::pulseRegister21Bit0(tStatus2& status) { pulseLow(kRegister21Bit0, status); }
void tRegMapHelperLarx::pulseRegister21Bit1(tStatus2& status) { pulseLow(kRegister21Bit1, status); }
u32 tRegMapHelperLarx::readRegister25Bit6(tStatus2& status) { return readOrZero(kDACBusy, status); }

// Trims and temperature

u32 tRegMapHelperLarx::getAIOffset(u32 channel, tStatus2& status) {
  return accept(channel < _channelCount, status, 4591) ? _map.get(kAIOffset.ofChannel(channel), status) : 0;
}

void tRegMapHelperLarx::setAIOffset(u32 channel, u32 value, tStatus2& status) {
  if (accept(channel < _channelCount, status, 4615)) _map.write(kAIOffset.ofChannel(channel), value, status);
}

u32 tRegMapHelperLarx::getAIGain(u32 channel, tStatus2& status) {
  return accept(channel < _channelCount, status, 6159) ? _map.get(kAIGain.ofChannel(channel), status) : 0;
}

void tRegMapHelperLarx::setAIGain(u32 channel, u32 value, tStatus2& status) {
  if (accept(channel < _channelCount, status, 6183)) _map.write(kAIGain.ofChannel(channel), value, status);
}

u32 tRegMapHelperLarx::getAOOffset(u32 output, tStatus2& status) {
  return accept(output < _outputCount, status, 4694) ? _map.get(kAOOffset.ofChannel(output), status) : 0;
}

void tRegMapHelperLarx::setAOOffset(u32 output, u32 value, tStatus2& status) {
  if (accept(output < _outputCount, status, 4718)) _map.write(kAOOffset.ofChannel(output), value, status);
}

u32 tRegMapHelperLarx::getAOGain(u32 output, tStatus2& status) {
  return accept(output < _outputCount, status, 6262) ? _map.get(kAOGain.ofChannel(output), status) : 0;
}

void tRegMapHelperLarx::setAOGain(u32 output, u32 value, tStatus2& status) {
  if (accept(output < _outputCount, status, 6287)) _map.write(kAOGain.ofChannel(output), value, status);
}

i16 tRegMapHelperLarx::readRegister33Bits0To9(tStatus2& status) {
  return signExtend10(readOrZero(kFirstTemperature, status));
}

i16 tRegMapHelperLarx::readRegister33Bits10To19(tStatus2& status) {
  return signExtend10(readOrZero(kSecondTemperature, status));
}

// Shared steps

bool tRegMapHelperLarx::accept(bool isValid, tStatus2& status, i32 line) {
  if (!isValid) kOrigin.raise(status, kErrorBadParameter, line);
  return status.isNotFatal();
}

void tRegMapHelperLarx::writeChoice(tFieldID id, u32 value, std::span<const u32> choices, tStatus2& status, i32 line) {
  const auto found = std::find(choices.begin(), choices.end(), value);
  if (accept(found != choices.end(), status, line)) _map.write(id, found - choices.begin(), status);
}

void tRegMapHelperLarx::pulseLow(tFieldID id, tStatus2& status, bool force) {
  for (const u32 level : {0, 1}) _map.write(id, level, status, force);
}

u32 tRegMapHelperLarx::readOrZero(tFieldID id, tStatus2& status) {
  const u32 value = _map.read(id, status);
  return status.isFatal() ? 0 : value;
}

}  // namespace nKTVIBR100
