#pragma once

#include <span>
#include <vector>

#include "platform/broker/externalization.h"

namespace nKTKLM100 {

constexpr i32 kErrorEndOfStream = -88801;

// On the wire a number is four bytes, low byte first; a bool is one byte; a string is its length and its bytes.

class PLATFORM_API tByteStreamWriter final : public iObjectWriter {
 public:
  void writeU32(u32 value, i32& status) override;
  void writeI32(i32 value, i32& status) override;
  void writeBool(bool value, i32& status) override;
  void writeString(const std::string& value, i32& status) override;

  const std::vector<u8>& getBytes() const { return _bytes; }

 private:
  std::vector<u8> _bytes;
};

// Borrows the bytes.
class PLATFORM_API tByteStreamReader final : public iObjectReader {
 public:
  explicit tByteStreamReader(std::span<const u8> bytes) : _unread(bytes) {}

  u32 readU32(i32& status) override;
  i32 readI32(i32& status) override;
  bool readBool(i32& status) override;
  std::string readString(i32& status) override;

  bool isAtEnd() const { return _unread.empty(); }

 private:
  // All of them or, with an error, none.
  std::span<const u8> take(std::size_t count, i32& status);

  std::span<const u8> _unread;
};

}  // namespace nKTKLM100
