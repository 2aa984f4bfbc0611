#include "regmap/tRegMapHelperQenA.h"

#include <algorithm>

namespace nKTVIBR100 {
namespace {

constexpr tOrigin kOrigin{tRegMapQenA::kComponent, "tRegMapHelperQenA"};

constexpr tFieldID kTriggerSource{0, 1};
constexpr tFieldID kCalibratedChannels{1, 1};
constexpr tFieldID kCalibrationSource{1, 2};
constexpr tFieldID kTriggerCondition{2, 1};
constexpr tFieldID kTriggerLevelALow{3};
constexpr tFieldID kTriggerLevelBLow{4};
constexpr tFieldID kTriggerLevelAHigh{5, 1};
constexpr tFieldID kTriggerLevelBHigh{6, 1};
constexpr tFieldID kRegister8Bit1{8, 2};
constexpr tFieldID kRegister8Bit2{8, 3};
constexpr tFieldID kRegister9Bit0{9, 1};
constexpr tFieldID kEnabledChannels{11, 1};
constexpr tFieldID kRegister12Channels{12, 1};
constexpr tFieldID kRegister13Channels{13, 1};
constexpr tFieldID kTriggerControl{14, 1};
constexpr tFieldID kADCMode{15, 1};
constexpr tFieldID kConverterResetLine{16, 1};
constexpr tFieldID kRegister17Bit0{17, 1};
constexpr tFieldID kDDSPort{18, 1};
constexpr tFieldID kBoardSignature{19};
constexpr tFieldID kOverloadedChannels{20};
constexpr tFieldID kGainLow{21};
constexpr tFieldID kGainHigh{29, 1};
constexpr tFieldID kOffsetLow{37};
constexpr tFieldID kOffsetHigh{45};
constexpr tFieldID kSerialClock{56, 1};
constexpr tFieldID kSerialDataOut{56, 2};
constexpr tFieldID kSerialDataIn{57, 2};
constexpr tFieldID kSerialSelect{58, 1};

bool isChannel(u32 channel, tStatus2& status, i32 line = __builtin_LINE()) {
  if (channel < tRegMapHelperQenA::kMostChannels) return true;
  kOrigin.raise(status, kErrorBadParameter, line);
  return false;
}

}  // namespace

tRegMapHelperQenA::tRegMapHelperQenA(u32 channelCount, tRegMapQenA* map, tStatus2& status)
    : _map(*map), _channelCount(channelCount) {
  initialize(status);
}

void tRegMapHelperQenA::initialize(tStatus2& status) {
  _map.resetShadows(&status);
  for (u32 index = 0; index <= kOffsetHigh.ofChannel(kMostChannels - 1).index; ++index) {
    if (index != kBoardSignature.index) _map.flush({index}, status, kForced);
  }
}

u16 tRegMapHelperQenA::readBoardSignature(tStatus2& status) { return _map[kBoardSignature.index].refresh(&status); }

void tRegMapHelperQenA::setTriggerSource(u32 value, tStatus2& status) { _map.write(kTriggerSource, value, status); }

void tRegMapHelperQenA::setTriggerCondition(u32 value, tStatus2& status) {
  _map.write(kTriggerCondition, value, status);
}

void tRegMapHelperQenA::setTriggerControlBit(u32 value, tStatus2& status) {
  _map.write(kTriggerControl, value, status);
}

void tRegMapHelperQenA::setTriggerLevelA(u32 level, tStatus2& status) {
  writeHalves(kTriggerLevelALow, kTriggerLevelAHigh, level, status);
}

void tRegMapHelperQenA::setTriggerLevelB(u32 level, tStatus2& status) {
  writeHalves(kTriggerLevelBLow, kTriggerLevelBHigh, level, status);
}

void tRegMapHelperQenA::setRegister1Bit8(u32 value, tStatus2& status) { _map.write(kCalibrationSource, value, status); }

void tRegMapHelperQenA::setRegister1ChannelBit(u32 channel, bool on, tStatus2& status) {
  setChannelBit(kCalibratedChannels, channel, on, status);
}

void tRegMapHelperQenA::commitRegister1(tStatus2& status) {
  const u32 channels = _map.get(kCalibratedChannels, status);
  u32 pairs = 0;
  for (u32 first = 0; first < std::min(_channelCount, kMostChannels); first += 2) {
    if ((channels & bits(first + 1, first).mask) != 0) ++pairs;
  }
  if (pairs > 1) return kOrigin.raise(status, kErrorMoreThanOneChannelPair, 200);
  _map.flush(kCalibratedChannels, status);
}

void tRegMapHelperQenA::setRegister11ChannelBit(u32 channel, bool on, tStatus2& status) {
  setChannelBit(kEnabledChannels, channel, on, status);
}

void tRegMapHelperQenA::setRegister12ChannelBit(u32 channel, bool on, tStatus2& status) {
  setChannelBit(kRegister12Channels, channel, on, status);
}

void tRegMapHelperQenA::setRegister13ChannelBit(u32 channel, bool on, tStatus2& status) {
  setChannelBit(kRegister13Channels, channel, on, status);
}

void tRegMapHelperQenA::flushRegister11(tStatus2& status) { _map.flush(kEnabledChannels, status); }
void tRegMapHelperQenA::flushRegister12(tStatus2& status) { _map.flush(kRegister12Channels, status); }
void tRegMapHelperQenA::flushRegister13(tStatus2& status) { _map.flush(kRegister13Channels, status); }

void tRegMapHelperQenA::setRegister8Bit1(u32 value, tStatus2& status) { _map.write(kRegister8Bit1, value, status); }
void tRegMapHelperQenA::setRegister8Bit2(u32 value, tStatus2& status) { _map.write(kRegister8Bit2, value, status); }
void tRegMapHelperQenA::setRegister17Bit0(u32 value, tStatus2& status) { _map.write(kRegister17Bit0, value, status); }

void tRegMapHelperQenA::setRegister9Bit0(u32 value, tStatus2& status) {
  _map.write(kRegister9Bit0, value, status, kForced);
}

void tRegMapHelperQenA::writeDDSWord(u32 word, tStatus2& status) {
  // The synthesiser takes five bytes: a zero, then the word from its top.
  _map.write(kDDSPort, 0, status, kForced);
  for (const u32 shift : {24, 16, 8, 0}) _map.write(kDDSPort, static_cast<u8>(word >> shift), status, kForced);
}

void tRegMapHelperQenA::setADCMode(u32 value, tStatus2& status) { _map.write(kADCMode, value, status); }

void tRegMapHelperQenA::writeConverterResetLine(u32 value, tStatus2& status) {
  _map.write(kConverterResetLine, value, status, kForced);
}

void tRegMapHelperQenA::writeOverloadRegister(u16 value, tStatus2& status) {
  _map.write(kOverloadedChannels, value, status, kForced);
}

u16 tRegMapHelperQenA::readOverloadRegister(tStatus2& status) {
  return _map[kOverloadedChannels.index].refresh(&status);
}

void tRegMapHelperQenA::setGain(u32 channel, u32 word, tStatus2& status) {
  if (!isChannel(channel, status, 773)) return;
  _gain[channel] = word;
  writeHalves(kGainLow.ofChannel(channel), kGainHigh.ofChannel(channel), word, status);
}

void tRegMapHelperQenA::setOffset(u32 channel, u32 word, tStatus2& status) {
  if (channel >= _channelCount) kOrigin.raise(status, kErrorBadParameter, 802);
  if (status.isFatal() || !isChannel(channel, status, 850)) return;
  _offset[channel] = word;
  writeHalves(kOffsetLow.ofChannel(channel), kOffsetHigh.ofChannel(channel), word, status);
}

u32 tRegMapHelperQenA::getGain(u32 channel, tStatus2& status) const {
  return isChannel(channel, status) ? _gain[channel] : 0;
}

u32 tRegMapHelperQenA::getOffset(u32 channel, tStatus2& status) const {
  return isChannel(channel, status) ? _offset[channel] : 0;
}

void tRegMapHelperQenA::setSerialSelect(tStatus2& status) {
  _map.writeAndSynchronize(kSerialSelect, 1, status, kForced);
}

void tRegMapHelperQenA::clearSerialSelect(tStatus2& status) {
  _map.writeAndSynchronize(kSerialSelect, 0, status, kForced);
}

void tRegMapHelperQenA::setSerialDataOut(u32 level, tStatus2& status) {
  _map.writeAndSynchronize(kSerialDataOut, level, status, kForced);
}

void tRegMapHelperQenA::setSerialClock(u32 level, tStatus2& status) {
  _map.writeAndSynchronize(kSerialClock, level, status, kForced);
}

u32 tRegMapHelperQenA::readSerialDataIn(tStatus2& status) { return _map.read(kSerialDataIn, status) != 0 ? 1 : 0; }

void tRegMapHelperQenA::setChannelBit(tFieldID channels, u32 channel, bool on, tStatus2& status) {
  if (!isChannel(channel, status)) return;
  const u32 others = _map.get(channels, status) & ~bit(channel).mask;
  _map.set(channels, on ? others | bit(channel).mask : others, status);
}

void tRegMapHelperQenA::writeHalves(tFieldID low, tFieldID high, u32 word, tStatus2& status) {
  _map.write(low, static_cast<u16>(word), status);
  _map.write(high, word >> 16, status);
}

}  // namespace nKTVIBR100
