// The serial lines: to the EEPROM, to the oscillator's trim, and the lanes that carry the state of each input.

#include "regmap/larxFields.h"
#include "regmap/tRegMapHelperLarx.h"

namespace nKTVIBR100 {

using namespace nLarxFields;

namespace {

constexpr u32 kTrimLimit = 1024;
constexpr u32 kTrimCommand = 0x9000;
constexpr u32 kTrimShift = 2;

// What a lane carries for each state: an address, a register number and two bytes of data.
constexpr u32 kMessageBytes = 4;
constexpr u8 kStateMessages[][kMessageBytes] = {
    {0x40, 0x00, 0xCD, 0x00},
    {0x40, 0x00, 0x00, 0x02},
    {0x40, 0x00, 0x00, 0x00},
};
// A byte is followed by one more clock period, with the data line low.
constexpr u32 kClocksPerByte = 9;
constexpr u32 kLaneStepCounts = 156;

}  // namespace

// EEPROM

void tRegMapHelperLarx::setSerialSelect(tStatus2& status) { _map.writeAndSynchronize(kEEPROMSelect, 1, status); }
void tRegMapHelperLarx::clearSerialSelect(tStatus2& status) { _map.writeAndSynchronize(kEEPROMSelect, 0, status); }

void tRegMapHelperLarx::setSerialDataOut(u32 level, tStatus2& status) {
  _map.writeAndSynchronize(kSerialDataOut, level, status, kForced);
}

void tRegMapHelperLarx::setSerialClock(u32 level, tStatus2& status) {
  _map.writeAndSynchronize(kSerialClock, level, status, kForced);
}

u32 tRegMapHelperLarx::readSerialDataIn(tStatus2& status) { return _map.read(kSerialDataIn, status) != 0 ? 1 : 0; }

// Oscillator trim

void tRegMapHelperLarx::writeSerialWord(u32 value, tStatus2& status) {
  shiftOutSerialWord(0, static_cast<u16>(value), status);
}

void tRegMapHelperLarx::shiftOutSerialWord(u32 selector, u16 value, tStatus2& status) {
  if (!accept(value < kTrimLimit, status, 4306) || !accept(selector == 0, status, 4322)) return;
  const u32 word = kTrimCommand | value << kTrimShift;
  _map.write(kSerialClock, 0, status, kForced);
  _map.write(kTrimFrame, 1, status, kForced);
  for (i32 position = 15; position >= 0; --position) {
    _map.write(kSerialDataOut, word >> position & 1, status, kForced);
    _map.write(kSerialClock, 1, status, kForced);
    _map.write(kSerialClock, 0, status, kForced);
  }
  _map.write(kTrimFrame, 0, status, kForced);
}

// Channel states

void tRegMapHelperLarx::writeChannelStates(tStatus2& status) {
  for (u32 channel = 0; channel < _channelCount; ++channel) {
    // The field has one bit, and so no way to say the initial state.
    const u32 state = _channels[channel].appliedState;
    if (state != kInitialChannelState) _map.write(directState(channel), state, status, kForced);
  }
  waitForBoardReady(status);
}

void tRegMapHelperLarx::sendChannelStates(tStatus2& status) {
  sendSerialStart(status);
  for (u32 position = 0; position < kMessageBytes; ++position) {
    tLaneBytes bytes{};
    for (u32 lane = 0; lane < _channelCount; ++lane)
      bytes[lane] = kStateMessages[_channels[lane].appliedState][position];
    shiftOutSerialBytes(bytes, status);
  }
  sendSerialStop(status);
}

// Brings the lanes' shadow to the board, no faster than their receivers can follow.
void tRegMapHelperLarx::stepSerialLines(tStatus2& status) {
  waitForZero(kLaneCountdown, {5, 2, kMicroseconds, kErrorHardwareNotResponding, 898}, status);
  _map.flush(kLanes, status, kForced);
  waitForBoardReady(status);
  _map.write(kLaneCountdown, kLaneStepCounts, status, kForced);
}

// Moves the same line of every lane, in one step.
void tRegMapHelperLarx::driveLanes(tFieldID (*line)(u32 lane), u32 level, tStatus2& status) {
  for (u32 lane = 0; lane < kMostChannels; ++lane) _map.set(line(lane), level, status);
  stepSerialLines(status);
}

void tRegMapHelperLarx::sendSerialStart(tStatus2& status) {
  for (u32 lane = 0; lane < kMostChannels; ++lane) _map.set(laneData(lane), 1, status);
  driveLanes(laneClock, 1, status);
  driveLanes(laneData, 0, status);
  driveLanes(laneClock, 0, status);
}

void tRegMapHelperLarx::shiftOutSerialBytes(tLaneBytes bytes, tStatus2& status) {
  for (u32 period = 0; period < kClocksPerByte; ++period) {
    for (u32 lane = 0; lane < kMostChannels; ++lane) {
      _map.set(laneData(lane), bytes[lane] >> 7, status);
      bytes[lane] <<= 1;
    }
    stepSerialLines(status);
    driveLanes(laneClock, 1, status);
    driveLanes(laneClock, 0, status);
  }
}

void tRegMapHelperLarx::sendSerialStop(tStatus2& status) {
  stepSerialLines(status);
  driveLanes(laneData, 0, status);
  driveLanes(laneClock, 1, status);
  driveLanes(laneData, 1, status);
}

}  // namespace nKTVIBR100
