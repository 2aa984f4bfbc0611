/*
 * Drives the EEPROM's serial lines bit by bit, most significant bit first. Select and deselect
 * frame a transfer, and shiftOut and shiftIn move its bytes in between; once the status is fatal,
 * neither clocks another bit.
 */
#include "primitives/shared/tEEPROMPort.h"

#include <climits>

#include "platform/config/installation.h"

namespace nKTVIBR100 {
namespace {

constexpr u64 kSelectNanoseconds = 500;
constexpr u64 kClockNanoseconds = 200;

void hold(u64 nanoseconds, tStatus2& status) {
  if (status.isFatal()) return;
  nKTYOP100::tTimerTimeoutSpinPrecise(nanoseconds, kNanoseconds, &status.code()).spinUntilExpired(&status.code());
}

}  // namespace

void tEEPROMPort::select(tStatus2& status) {
  if (status.isFatal()) return;
  _lines.setSerialSelect(status);
  hold(kSelectNanoseconds, status);
}

void tEEPROMPort::deselect(tStatus2& status) {
  if (status.isFatal()) return;
  _lines.setSerialClock(0, status);
  hold(kSelectNanoseconds, status);
  _lines.clearSerialSelect(status);
}

// The chip takes a bit on the rising edge.
void tEEPROMPort::shiftOut(std::span<const u8> bytes, tStatus2& status) {
  for (const u8 byte : bytes) {
    for (int bit = CHAR_BIT - 1; bit >= 0 && status.isNotFatal(); --bit) {
      // The data is set before the low phase, so it has been steady for the 200 nanosecond hold
      // when the clock rises. A byte of 0xA0 goes out as 1, 0, 1 and five zeros.
      _lines.setSerialDataOut(byte >> bit & 1, status);
      _lines.setSerialClock(0, status);
      hold(kClockNanoseconds, status);
      _lines.setSerialClock(1, status);
    }
  }
}

// The chip offers a bit on the falling edge.
void tEEPROMPort::shiftIn(std::span<u8> bytes, tStatus2& status) {
  for (u8& byte : bytes) {
    u32 value = 0;
    for (int bit = CHAR_BIT - 1; bit >= 0 && status.isNotFatal(); --bit) {
      _lines.setSerialClock(1, status);
      hold(kClockNanoseconds, status);
      _lines.setSerialClock(0, status);
      value |= _lines.readSerialDataIn(status) << bit;
    }
    // A byte cut short by a failure is not stored.
    if (status.isFatal()) return;
    byte = static_cast<u8>(value);
  }
}

}  // namespace nKTVIBR100
