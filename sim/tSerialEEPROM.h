#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "sim/faults.h"

namespace nSim {

// The bytes of an EEPROM. Values are little-endian; the first two bytes hold the sum of all others.
struct tEEPROMImage {
  std::vector<u8> bytes;

  u32 get(u32 address, u32 size = 4) const;
  void put(u32 address, u32 value, u32 size = 4);
  void fill(u32 address, u32 wordCount, u32 word);
  void putFloat(u32 address, f64 value);
  // As UTF-16, padded with zeros to the ten bytes of a text field.
  void putText(u32 address, std::string_view text);

  bool hasValidChecksum() const;
  void mendChecksum();

  bool operator==(const tEEPROMImage&) const = default;
};

// The chip, as seen from its select, clock and data lines.
class tSerialEEPROM {
 public:
  tSerialEEPROM(u32 size, tViolations& violations);

  void setSelect(bool isSelected, u64 now);
  void setLines(bool clock, bool data, u64 now);
  bool getDataOut() const { return _dataOut; }

  // Forgets the transaction in progress and the write enable.
  void abandonTransaction();

  // Counting from 1 and from now; 0 is never. Only the first bytes of that write arrive.
  void losePowerAtPageWrite(u32 ordinal, u32 bytesStored);
  bool takePowerLoss() { return std::exchange(_hasLostPower, false); }
  u32 getPageWriteCount() const { return _pageWriteCount; }

  tEEPROMImage image;
  // 0 to 3: nothing, the upper quarter, the upper half, everything.
  u32 protection = 0;

 private:
  enum class tPhase { kDeselected, kInstruction, kAddress, kReadData, kWriteData, kReadStatus, kWriteStatus, kDone };

  void takeByte(u8 byte, u64 now);
  tPhase takeInstruction(u8 instruction);
  u8 nextByteOut();
  void finishTransaction(u64 now);
  void writePage();
  bool isProtected(u32 address) const;

  tViolations& _violations;
  tPhase _phase = tPhase::kDeselected;
  bool _clock = false;
  bool _dataOut = true;
  u8 _shiftIn = 0;
  u8 _shiftOut = 0;
  u32 _bitsIn = 0;
  u32 _bitsOut = 0;
  bool _isWriteInstruction = false;
  u32 _address = 0;
  std::vector<u8> _received;
  bool _isWriteEnabled = false;
  u64 _busyUntil = 0;

  u32 _pageWriteCount = 0;
  u32 _fatalPageWrite = 0;
  u32 _bytesBeforePowerLoss = 0;
  bool _hasLostPower = false;
};

}  // namespace nSim
