#pragma once

#include "platform/diagnostics/tStatus2.h"

namespace nKTRUZ110 {

using nKTZEK100::tStatus2;

constexpr i32 kWarningEndOfArray = 88800;

// Where the samples of a read go. A stream calls it holding its own lock, so it must not wait.
class PLATFORM_API iByteWriter {
 public:
  virtual ~iByteWriter() = default;
  // Both answer how many bytes were taken.
  virtual u32 write(const u8* bytes, u32 count, tStatus2& status) = 0;
  virtual u32 writeByte(const u8* byte, tStatus2& status) = 0;
  virtual void flush(tStatus2& status) = 0;
  virtual u32 getFreeSpace(tStatus2& status) const = 0;
};

// Where the samples of a write come from. It must not wait either.
class PLATFORM_API iByteReader {
 public:
  virtual ~iByteReader() = default;
  // Both answer how many bytes were given.
  virtual u32 read(u8* bytes, u32 count, tStatus2& status) = 0;
  virtual u32 readByte(u8* byte, tStatus2& status) = 0;
};

// Fills a borrowed array from its start. What does not fit is left out, with kWarningEndOfArray.
class PLATFORM_API tArrayWriter final : public iByteWriter {
 public:
  tArrayWriter(void* array, u32 bytes) : _next(static_cast<u8*>(array)), _remaining(bytes) {}

  u32 write(const u8* bytes, u32 count, tStatus2& status) override;
  u32 writeByte(const u8* byte, tStatus2& status) override { return write(byte, 1, status); }
  void flush(tStatus2& /*status*/) override {}
  u32 getFreeSpace(tStatus2& /*status*/) const override { return _remaining; }

 private:
  u8* _next;
  u32 _remaining;
};

// Reads a borrowed array from its start. Asked for more than remains, it gives the rest with kWarningEndOfArray.
class PLATFORM_API tArrayReader final : public iByteReader {
 public:
  tArrayReader(const void* array, u32 bytes) : _next(static_cast<const u8*>(array)), _remaining(bytes) {}

  u32 read(u8* bytes, u32 count, tStatus2& status) override;
  u32 readByte(u8* byte, tStatus2& status) override { return read(byte, 1, status); }

 private:
  const u8* _next;
  u32 _remaining;
};

}  // namespace nKTRUZ110
