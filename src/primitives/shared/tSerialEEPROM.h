#pragma once

#include <initializer_list>

#include "primitives/shared/iEEPROM.h"
#include "primitives/shared/tEEPROMPort.h"

namespace nKTVIBR100 {

// The protocol of the EEPROM chip that both families carry, in 256 or 512 bytes. A write sleeps 10 ms for each 16-byte
// page that it touches.
class tSerialEEPROM : public iEEPROM {
 public:
  u8 readU8(u32 address, bool forced, tStatus2& status) final;
  u16 readU16(u32 address, bool forced, tStatus2& status) final;
  u32 readU32(u32 address, bool forced, tStatus2& status) final;
  void readBlock(u32 address, std::span<u8> bytes, bool forced, tStatus2& status) override;
  void writeU8(u32 address, u8 value, bool forced, tStatus2& status) final;
  void writeU16(u32 address, u16 value, bool forced, tStatus2& status) final;
  void writeU32(u32 address, u32 value, bool forced, tStatus2& status) final;
  void writeBlock(u32 address, std::span<const u8> bytes, bool forced, tStatus2& status) override;
  void writeDisable(tStatus2& status) final;
  void writeEnable(tStatus2& status) final;
  u16 verifyChecksum(u32 checksumAddress, tStatus2& status) final;
  void writeChecksum(u32 checksumAddress, tStatus2& status) final;

  // The chip's block protection, under which it ignores writes.
  virtual void unprotect(tStatus2& status);
  virtual void protect(tStatus2& status);
  // Over what the chip holds.
  virtual u16 computeChecksum(u32 checksumAddress, tStatus2& status);
  virtual void waitWriteCycle(tStatus2& status);

 protected:
  static constexpr u32 kLargestChip = 512;

  tSerialEEPROM(iSerialLines& lines, u32 size, const tOrigin& origin) : _port(lines), _size(size), _origin(origin) {}

  // What the constructors tell the driver. A bad checksum is no failure of theirs.
  bool hasValidChecksum();
  // Refuses an access that is not within the chip. Answers whether the operation may go on.
  bool accept(u64 address, u64 count, tStatus2& status) const;

  // Behind every read.
  virtual void fetch(u32 address, std::span<u8> bytes, bool forced, tStatus2& status);

 private:
  template <class Integer>
  Integer readValue(u32 address, bool forced, tStatus2& status);
  // One selection of the chip.
  void transact(std::initializer_list<u8> head, std::span<const u8> out, std::span<u8> in, tStatus2& status);
  void writeStatusRegister(u8 value, tStatus2& status);

  tEEPROMPort _port;
  u32 _size;
  tOrigin _origin;
};

}  // namespace nKTVIBR100
