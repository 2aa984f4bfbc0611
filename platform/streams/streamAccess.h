#pragma once

#include "platform/streams/byteArrays.h"

// Counts are in scans and timeouts in milliseconds. One thread at a time may read or write, while any other drives the
// task. It waits on tClock, so it must hold no lock that a deferred service needs.

namespace nKTFEN100 {

using nKTRUZ110::iByteReader;
using nKTRUZ110::iByteWriter;
using nKTZEK100::tStatus2;

constexpr i32 kErrorStreamTimedOut = -88810;
constexpr i32 kErrorStreamNotRunning = -88811;
constexpr i32 kErrorStreamBufferFull = -88812;
constexpr i32 kErrorStreamNotConnected = -88813;

constexpr u32 kWaitForever = 0xFFFFFFFF;

enum tStreamPosition : u32 { kFromCurrentScan = 0, kFromFirstScan = 1 };

class PLATFORM_API iBufferInputStreamReader {
 public:
  // Answers the scans delivered, also after an error. The last scan of a finite acquisition is good only once the
  // controller has reported the end, so the read that takes it waits for that; a reported error fails the read. There
  // are fewer scans without an error only when the acquisition has ended or the sink is full.
  // Flags and offset must be 0, and the position kFromCurrentScan. `scansLeft` may be null.
  virtual u32 read(u32 flags, u32 count, u32 position, i32 offset, u32 timeout, iByteWriter& sink, u32* scansLeft,
                   tStatus2& status) = 0;

  u32 read(u32 count, u32 timeout, iByteWriter& sink, tStatus2& status) {
    return read(0, count, kFromCurrentScan, 0, timeout, sink, nullptr, status);
  }

 protected:
  ~iBufferInputStreamReader() = default;
};

class PLATFORM_API iBufferOutputStreamWriter {
 public:
  // Answers the scans taken. A stream may be written from its link on; an uncommit discards what it holds.
  // kFromFirstScan replaces the contents and kFromCurrentScan adds to them. While the stream runs it can only be added
  // to, waiting for room, and only if it does not regenerate. Flags and offset must be 0.
  virtual u32 write(u32 flags, u32 count, u32 position, i32 offset, u32 timeout, iByteReader& source,
                    tStatus2& status) = 0;
  // Waits for the controller's report, and gives its error, such as an underrun.
  virtual void waitUntilDone(u32 timeout, tStatus2& status) = 0;

  u32 write(u32 count, u32 timeout, iByteReader& source, tStatus2& status) {
    return write(0, count, kFromCurrentScan, 0, timeout, source, status);
  }

 protected:
  ~iBufferOutputStreamWriter() = default;
};

}  // namespace nKTFEN100
