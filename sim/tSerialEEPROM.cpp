/*
 * Simulates a serial EEPROM at the level of its line edges. Selecting the chip starts a
 * transaction; rising clock edges shift bits in, falling ones shift them out, and each whole byte
 * moves the phase on from instruction to address to data. Bytes to be written are only collected
 * at first and take effect when the chip is deselected. Callers pass in the time, which decides
 * whether a write cycle is still running. The image can also be edited directly, with its checksum
 * mended afterwards.
 */
#include "sim/tSerialEEPROM.h"

#include <algorithm>
#include <bit>
#include <numeric>

#include "sim/bits.h"

namespace nSim {
namespace {

constexpr u32 kChecksumSize = 2;
constexpr u32 kTextFieldCharacters = 5;

constexpr u32 kPageSize = 16;
constexpr u64 kWriteCycle = 5'000'000;

enum tInstruction : u8 { kWriteStatus = 1, kWrite, kRead, kWriteDisable, kReadStatus, kWriteEnable };
// A chip of more than one bank takes the ninth address bit inside a read or write instruction.
constexpr u32 kBankSize = 256;
constexpr u8 kUpperBank = 0x08;

constexpr u32 kStatusUnusedBits = 0xF0;
constexpr tBitField kStatusProtection{2, 2};
constexpr tBitField kStatusWriteEnabled{1, 1};

// The sum is cut to 16 bits: 510 bytes of 0xFF add up to 130050 and give 64514. The image needs at
// least two bytes.
u16 checksumOf(const std::vector<u8>& bytes) { return std::accumulate(bytes.begin() + kChecksumSize, bytes.end(), 0); }

}  // namespace

u32 tEEPROMImage::get(u32 address, u32 size) const {
  u32 value = 0;
  for (u32 i = 0; i < size; ++i) value |= u32{bytes.at(address + i)} << (8 * i);
  return value;
}

// The lowest byte goes first: 162 in two bytes is stored as 0xA2, 0x00. The size may be 4 at most,
// and an address past the end throws.
void tEEPROMImage::put(u32 address, u32 value, u32 size) {
  for (u32 i = 0; i < size; ++i) bytes.at(address + i) = static_cast<u8>(value >> (8 * i));
}

void tEEPROMImage::fill(u32 address, u32 wordCount, u32 word) {
  for (u32 i = 0; i < wordCount; ++i) put(address + 4 * i, word);
}

void tEEPROMImage::putFloat(u32 address, f64 value) { put(address, std::bit_cast<u32>(static_cast<f32>(value))); }

void tEEPROMImage::putText(u32 address, std::string_view text) {
  // Longer texts are cut to five characters.
  for (u32 i = 0; i < kTextFieldCharacters; ++i) put(address + 2 * i, i < text.size() ? text[i] : 0, 2);
}

bool tEEPROMImage::hasValidChecksum() const { return get(0, kChecksumSize) == checksumOf(bytes); }

void tEEPROMImage::mendChecksum() { put(0, checksumOf(bytes), kChecksumSize); }

tSerialEEPROM::tSerialEEPROM(u32 size, tViolations& violations)
    : image{std::vector<u8>(size)}, _violations(violations) {}

void tSerialEEPROM::setSelect(bool isSelected, u64 now) {
  if (isSelected == (_phase != tPhase::kDeselected)) return;
  // Must run before the lines below clear the phase, the bit count and the received bytes, as it
  // judges the write by all three.
  if (!isSelected) finishTransaction(now);
  _phase = isSelected ? tPhase::kInstruction : tPhase::kDeselected;
  _bitsIn = _bitsOut = 0;
  _dataOut = true;
  _received.clear();
}

void tSerialEEPROM::setLines(bool clock, bool data, u64 now) {
  // The exchange comes first so that the clock level is followed even while deselected; otherwise
  // a change made then would count as an edge later.
  if (std::exchange(_clock, clock) == clock || _phase == tPhase::kDeselected) return;
  if (clock) {
    _shiftIn = static_cast<u8>(_shiftIn << 1 | (data ? 1 : 0));
    if (++_bitsIn % 8 == 0) takeByte(_shiftIn, now);
  } else if (_phase == tPhase::kReadData || _phase == tPhase::kReadStatus) {
    // The eighth rising edge of the address already sets kReadData, so the next falling edge puts
    // out the top bit of the first byte.
    _shiftOut = _bitsOut++ % 8 == 0 ? nextByteOut() : static_cast<u8>(_shiftOut << 1);
    _dataOut = (_shiftOut & bit(7)) != 0;
  }
}

// Unlike a deselection this finishes nothing, so collected bytes never reach the image. They may
// stay in _received, since the next selection clears it.
void tSerialEEPROM::abandonTransaction() {
  _phase = tPhase::kDeselected;
  _clock = _isWriteEnabled = false;
  _dataOut = true;
}

void tSerialEEPROM::losePowerAtPageWrite(u32 ordinal, u32 bytesStored) {
  // After 5 writes, ordinal 1 gives 6, the count that the next write reaches. Ordinal 0 gives 5,
  // which is already past.
  _fatalPageWrite = _pageWriteCount + ordinal;
  _bytesBeforePowerLoss = bytesStored;
}

void tSerialEEPROM::takeByte(u8 byte, u64 now) {
  switch (_phase) {
    case tPhase::kInstruction:
      // Any instruction in this time, even a status read, is recorded and leads to kDone, where
      // bytes are ignored until deselection.
      if (now < _busyUntil) _violations.add("EEPROM instruction " + std::to_string(byte) + " during a write cycle");
      _phase = now < _busyUntil ? tPhase::kDone : takeInstruction(byte);
      break;
    case tPhase::kAddress:
      // Adds to the bank's base from takeInstruction: 0x0B and then 0x10 mean address 256 + 16 =
      // 272.
      _address += byte;
      _phase = _isWriteInstruction ? tPhase::kWriteData : tPhase::kReadData;
      break;
    case tPhase::kWriteData:
    case tPhase::kWriteStatus:
      _received.push_back(byte);
      break;
    default:
      break;
  }
}

tSerialEEPROM::tPhase tSerialEEPROM::takeInstruction(u8 instruction) {
  const bool isUpperBank =
      image.bytes.size() > kBankSize && (instruction == (kRead | kUpperBank) || instruction == (kWrite | kUpperBank));
  if (isUpperBank) instruction ^= kUpperBank;
  switch (instruction) {
    case kRead:
    case kWrite:
      _isWriteInstruction = instruction == kWrite;
      _address = isUpperBank ? kBankSize : 0;
      return tPhase::kAddress;
    case kWriteEnable:
    case kWriteDisable:
      _isWriteEnabled = instruction == kWriteEnable;
      return tPhase::kDone;
    case kReadStatus:
      return tPhase::kReadStatus;
    case kWriteStatus:
      return tPhase::kWriteStatus;
    default:
      _violations.add("unknown EEPROM instruction " + std::to_string(instruction));
      return tPhase::kDone;
  }
}

u8 tSerialEEPROM::nextByteOut() {
  if (_phase == tPhase::kReadData) return image.bytes[_address++ % image.bytes.size()];
  // Protection 2 with writing enabled gives 0xF0 | 0x08 | 0x02 = 0xFA.
  return kStatusUnusedBits | kStatusProtection.place(protection) | kStatusWriteEnabled.place(_isWriteEnabled ? 1 : 0);
}

// A write begins when the chip is deselected, and only after a whole byte.
void tSerialEEPROM::finishTransaction(u64 now) {
  // Reads and one-byte instructions collect nothing and end here. So does a write cut off within a
  // byte, which keeps its write enable.
  if (_received.empty() || _bitsIn % 8 != 0) return;
  // Spent even if protection then refuses the write, so each page needs a new write enable.
  const bool wasWriteEnabled = std::exchange(_isWriteEnabled, false);
  if (_phase == tPhase::kWriteStatus) {
    protection = kStatusProtection.of(_received.front());
  } else if (wasWriteEnabled && !isProtected(_address)) {
    writePage();
  } else {
    return;
  }
  _busyUntil = _hasLostPower ? now : now + kWriteCycle;
}

void tSerialEEPROM::writePage() {
  _hasLostPower = ++_pageWriteCount == _fatalPageWrite;
  if (_hasLostPower) _received.resize(std::min<std::size_t>(_received.size(), _bytesBeforePowerLoss));
  const u32 page = _address - _address % kPageSize;
  // Wraps within the page: four bytes from 0x1E go to 0x1E, 0x1F, 0x10 and 0x11.
  for (const u8 byte : _received) image.bytes[page + _address++ % kPageSize] = byte;
}

bool tSerialEEPROM::isProtected(u32 address) const {
  constexpr u32 kWritableQuarters[] = {4, 3, 2, 0};
  // With 256 bytes and protection 1 the limit is 64 * 3 = 192. Protection must stay within 0 to 3,
  // as it is the index.
  return address >= image.bytes.size() / 4 * kWritableQuarters[protection];
}

}  // namespace nSim
