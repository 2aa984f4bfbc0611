#include "platform/streams/byteArrays.h"

#include <algorithm>

namespace nKTRUZ110 {
namespace {

// Deducts as much of the count as remains, and answers how much that was.
u32 take(u32 count, u32& remaining, const char* file, tStatus2& status) {
  if (status.isFatal()) return 0;
  if (count > remaining) nKTZEK100::tOrigin{"ziderav", file}.raise(status, kWarningEndOfArray);
  count = std::min(count, remaining);
  remaining -= count;
  return count;
}

}  // namespace

u32 tArrayWriter::write(const u8* bytes, u32 count, tStatus2& status) {
  count = take(count, _remaining, "tArrayWriter", status);
  _next = std::copy_n(bytes, count, _next);
  return count;
}

u32 tArrayReader::read(u8* bytes, u32 count, tStatus2& status) {
  count = take(count, _remaining, "tArrayReader", status);
  std::copy_n(_next, count, bytes);
  _next += count;
  return count;
}

}  // namespace nKTRUZ110
