/*
 * Turns values into bytes in a growing vector and back. The stream holds no type marks, so values
 * must be read in the order in which they were written.
 */
#include "platform/broker/byteStreams.h"

namespace nKTKLM100 {

void tByteStreamWriter::writeU32(u32 value, i32& status) {
  if (isFatal(status)) return;
  for (u32 shift = 0; shift < 32; shift += 8) _bytes.push_back(static_cast<u8>(value >> shift));
}

void tByteStreamWriter::writeI32(i32 value, i32& status) { writeU32(static_cast<u32>(value), status); }

void tByteStreamWriter::writeBool(bool value, i32& status) {
  if (!isFatal(status)) _bytes.push_back(value ? 1 : 0);
}

void tByteStreamWriter::writeString(const std::string& value, i32& status) {
  writeU32(static_cast<u32>(value.size()), status);
  if (!isFatal(status)) _bytes.insert(_bytes.end(), value.begin(), value.end());
}

u32 tByteStreamReader::readU32(i32& status) {
  u32 value = 0;
  // Each byte enters at the top and pushes the earlier ones down: 44 33 22 11 gives 0x11223344. An
  // empty span leaves zero.
  for (const u8 byte : take(sizeof value, status)) value = value >> 8 | u32{byte} << 24;
  return value;
}

i32 tByteStreamReader::readI32(i32& status) { return static_cast<i32>(readU32(status)); }

bool tByteStreamReader::readBool(i32& status) {
  const auto byte = take(1, status);
  return !byte.empty() && byte[0] != 0;
}

std::string tByteStreamReader::readString(i32& status) {
  // If the text is cut short, its four length bytes are consumed all the same.
  const auto text = take(readU32(status), status);
  return {text.begin(), text.end()};
}

std::span<const u8> tByteStreamReader::take(std::size_t count, i32& status) {
  // Checked before the cut, because first() must not exceed the span.
  if (count > _unread.size()) storeCode(&status, kErrorEndOfStream);
  if (isFatal(status)) return {};
  const auto taken = _unread.first(count);
  _unread = _unread.subspan(count);
  return taken;
}

}  // namespace nKTKLM100
