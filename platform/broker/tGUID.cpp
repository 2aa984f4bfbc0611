/*
 * Converts a GUID to braced hexadecimal text, and to and from four words for streaming; the words
 * take the bytes in the machine's own order.
 */
#include "platform/broker/tGUID.h"

#include <bit>

#include "platform/os/text.h"

namespace nKTKLM100 {

std::array<u32, 4> tGUID::getWords() const { return std::bit_cast<std::array<u32, 4>>(_raw); }

std::string tGUID::toString() const {
  const auto& tail = _raw.data4;
  return oskSPrintf("{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", _raw.data1, _raw.data2, _raw.data3, tail[0],
                    tail[1], tail[2], tail[3], tail[4], tail[5], tail[6], tail[7]);
}

void tGUID::writeExternal(iObjectWriter& writer, i32& status) const {
  for (const u32 word : getWords()) writer.writeU32(word, status);
}

void tGUID::readExternal(iObjectReader& reader, i32& status) {
  std::array<u32, 4> words{};
  for (u32& word : words) word = reader.readU32(status);
  // Replaced only after all four words have arrived, so a short stream leaves the old value.
  if (!isFatal(status)) _raw = std::bit_cast<tRawGUID>(words);
}

}  // namespace nKTKLM100
