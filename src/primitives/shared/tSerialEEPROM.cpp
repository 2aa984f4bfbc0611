#include "primitives/shared/tSerialEEPROM.h"

#include <algorithm>
#include <numeric>

#include "core/iEEPROMCalMap.h"
#include "core/littleEndian.h"
#include "core/timers.h"

namespace nKTVIBR100 {
namespace {

enum tInstruction : u8 { kWriteStatus = 1, kWrite, kRead, kWriteDisable, kReadStatus, kWriteEnable };
// In a read or write instruction: the address byte counts from 256.
constexpr u8 kUpperHalf = 0x08;

constexpr u8 kStatusProtectionBits = 0x0C;
constexpr u8 kStatusUnprotected = 0xF0;
constexpr u8 kStatusProtected = kStatusUnprotected | kStatusProtectionBits;

constexpr u32 kPageSize = 16;
constexpr u64 kWriteCycleMicroseconds = 10000;

u8 instructionFor(tInstruction instruction, u32 address) {
  return address > UINT8_MAX ? instruction | kUpperHalf : instruction;
}

}  // namespace

template <class Integer>
Integer tSerialEEPROM::readValue(u32 address, bool forced, tStatus2& status) {
  std::array<u8, sizeof(Integer)> bytes{};
  fetch(address, bytes, forced, status);
  return status.isFatal() ? 0 : fromLittleEndian<Integer>(bytes);
}

u8 tSerialEEPROM::readU8(u32 address, bool forced, tStatus2& status) { return readValue<u8>(address, forced, status); }

u16 tSerialEEPROM::readU16(u32 address, bool forced, tStatus2& status) {
  return readValue<u16>(address, forced, status);
}

u32 tSerialEEPROM::readU32(u32 address, bool forced, tStatus2& status) {
  return readValue<u32>(address, forced, status);
}

void tSerialEEPROM::readBlock(u32 address, std::span<u8> bytes, bool forced, tStatus2& status) {
  fetch(address, bytes, forced, status);
}

void tSerialEEPROM::fetch(u32 address, std::span<u8> bytes, bool /*forced*/, tStatus2& status) {
  if (!accept(address, bytes.size(), status)) return;
  transact({instructionFor(kRead, address), static_cast<u8>(address)}, {}, bytes, status);
}

void tSerialEEPROM::writeU8(u32 address, u8 value, bool forced, tStatus2& status) {
  writeBlock(address, toLittleEndian(value), forced, status);
}

void tSerialEEPROM::writeU16(u32 address, u16 value, bool forced, tStatus2& status) {
  writeBlock(address, toLittleEndian(value), forced, status);
}

void tSerialEEPROM::writeU32(u32 address, u32 value, bool forced, tStatus2& status) {
  writeBlock(address, toLittleEndian(value), forced, status);
}

// Page by page, because the chip would wrap to the start of the page.
void tSerialEEPROM::writeBlock(u32 address, std::span<const u8> bytes, bool /*forced*/, tStatus2& status) {
  if (!accept(address, bytes.size(), status)) return;
  while (!bytes.empty() && status.isNotFatal()) {
    const u32 count = std::min(static_cast<u32>(bytes.size()), kPageSize - address % kPageSize);
    writeEnable(status);
    transact({instructionFor(kWrite, address), static_cast<u8>(address)}, bytes.first(count), {}, status);
    waitWriteCycle(status);
    address += count;
    bytes = bytes.subspan(count);
  }
}

void tSerialEEPROM::writeDisable(tStatus2& status) { transact({kWriteDisable}, {}, {}, status); }

void tSerialEEPROM::writeEnable(tStatus2& status) { transact({kWriteEnable}, {}, {}, status); }

u16 tSerialEEPROM::verifyChecksum(u32 checksumAddress, tStatus2& status) {
  const u16 stored = readU16(checksumAddress, kNotForced, status);
  if (computeChecksum(checksumAddress, status) != stored) _origin.raise(status, kErrorEEPROMInvalid);
  return stored;
}

// A board that has stopped answering, or lost its power, takes every write without a sign. The sum is the last thing
// that a change writes, so reading it back tells whether the chip holds the change: otherwise its checksum is wrong.
void tSerialEEPROM::writeChecksum(u32 checksumAddress, tStatus2& status) {
  const u16 sum = computeChecksum(checksumAddress, status);
  writeU16(checksumAddress, sum, kNotForced, status);
  if (status.isNotFatal() && readU16(checksumAddress, kForced, status) != sum)
    _origin.raise(status, kErrorEEPROMInvalid);
}

void tSerialEEPROM::unprotect(tStatus2& status) {
  u8 chipStatus = 0;
  transact({kReadStatus}, {}, {&chipStatus, 1}, status);
  if ((chipStatus & kStatusProtectionBits) != 0) writeStatusRegister(kStatusUnprotected, status);
}

void tSerialEEPROM::protect(tStatus2& status) { writeStatusRegister(kStatusProtected, status); }

u16 tSerialEEPROM::computeChecksum(u32 checksumAddress, tStatus2& status) {
  if (!accept(checksumAddress, sizeof(u16), status)) return 0;
  std::array<u8, kLargestChip> image{};
  readBlock(0, std::span(image).first(_size), kNotForced, status);
  const u32 sum = std::accumulate(image.begin(), image.end(), u32{0});
  // Zeros would add up, but they are what a blank or missing chip reads.
  if (sum == 0) _origin.raise(status, kErrorEEPROMInvalid);
  return status.isFatal() ? 0 : static_cast<u16>(sum - image[checksumAddress] - image[checksumAddress + 1]);
}

void tSerialEEPROM::waitWriteCycle(tStatus2& status) {
  if (status.isNotFatal()) sleepFor<tTimerEfficient>(kWriteCycleMicroseconds, kMicroseconds, &status.code());
}

bool tSerialEEPROM::hasValidChecksum() {
  tStatus2 own;
  verifyChecksum(kChecksumAddress, own);
  return own.isNotFatal();
}

bool tSerialEEPROM::accept(u64 address, u64 count, tStatus2& status) const {
  if (address >= _size || count > _size - address) _origin.raise(status, kErrorBadParameter);
  return status.isNotFatal();
}

void tSerialEEPROM::transact(std::initializer_list<u8> head, std::span<const u8> out, std::span<u8> in,
                             tStatus2& status) {
  _port.select(status);
  _port.shiftOut(head, status);
  _port.shiftOut(out, status);
  _port.shiftIn(in, status);
  _port.deselect(status);
}

// The chip takes this without a write enable.
void tSerialEEPROM::writeStatusRegister(u8 value, tStatus2& status) {
  transact({kWriteStatus, value}, {}, {}, status);
  waitWriteCycle(status);
}

}  // namespace nKTVIBR100
