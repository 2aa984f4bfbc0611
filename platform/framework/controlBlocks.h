#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/diagnostics/tStatus2.h"
#include "platform/os/memory.h"

namespace nKTWUL100 {

using nKTZEK100::tStatus2;

// The parameters or the results of a control request: little-endian fields, one after the other. Reading and writing
// each have their own position. A field that does not fit gives kErrorOverflow and moves nothing; a failed read
// answers zero.
class PLATFORM_API iControlParameterBlock {
 public:
  virtual ~iControlParameterBlock() = default;

  // So that a callee can refuse a short block before it acts.
  virtual std::size_t getBytesLeftToRead() const = 0;
  virtual std::size_t getBytesLeftToWrite() const = 0;

  // The next bytes of the block itself, to be read or filled in place; empty on failure.
  virtual std::span<const u8> takeForReading(std::size_t count, tStatus2& status) = 0;
  virtual std::span<u8> takeForWriting(std::size_t count, tStatus2& status) = 0;

  u8 readU8(tStatus2& status) { return static_cast<u8>(readField(sizeof(u8), status)); }
  u16 readU16(tStatus2& status) { return static_cast<u16>(readField(sizeof(u16), status)); }
  i16 readI16(tStatus2& status) { return static_cast<i16>(readU16(status)); }
  u32 readU32(tStatus2& status) { return readField(sizeof(u32), status); }
  // A string is its length as a u32, then its characters.
  std::string readString(tStatus2& status);

  void writeU8(u8 value, tStatus2& status) { writeField(value, sizeof value, status); }
  void writeU16(u16 value, tStatus2& status) { writeField(value, sizeof value, status); }
  void writeU32(u32 value, tStatus2& status) { writeField(value, sizeof value, status); }
  void writeBytes(std::span<const u8> bytes, tStatus2& status);
  void writeString(std::string_view text, tStatus2& status);

 private:
  u32 readField(std::size_t size, tStatus2& status);
  void writeField(u32 value, std::size_t size, tStatus2& status);
};

// Starts as all zeros. When the status holds an error, or there is no memory, the block has no bytes at all.
class PLATFORM_API tFixedSizeControlParameterBlock final : public iControlParameterBlock {
 public:
  tFixedSizeControlParameterBlock(std::size_t size, tStatus2& status);

  // All of the block, whatever the positions.
  std::span<u8> getStorage() { return _storage; }

  std::size_t getBytesLeftToRead() const override { return _unread.size(); }
  std::size_t getBytesLeftToWrite() const override { return _unwritten.size(); }
  std::span<const u8> takeForReading(std::size_t count, tStatus2& status) override;
  std::span<u8> takeForWriting(std::size_t count, tStatus2& status) override;

 private:
  tMemBlockReferenceBase _memory;
  std::span<u8> _storage;
  std::span<u8> _unread;
  std::span<u8> _unwritten;
};

}  // namespace nKTWUL100
