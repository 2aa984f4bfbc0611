/*
 * Widens bytes to 16-bit characters and compares texts with only A to Z folded; other letters must
 * match exactly.
 */
#include "platform/config/tCaseInsensitiveWString.h"

#include <algorithm>

namespace nKTBAZ100 {

tCaseInsensitiveWString::tCaseInsensitiveWString(std::string_view text) {
  // The detour through i8 extends the sign: byte 0xE9 becomes 0xFFE9.
  for (const char byte : text) _text.push_back(static_cast<char16_t>(static_cast<i8>(byte)));
}

bool tCaseInsensitiveWString::operator==(const tCaseInsensitiveWString& other) const {
  const auto lower = [](char16_t each) { return each >= u'A' && each <= u'Z' ? each - u'A' + u'a' : each; };
  return std::equal(_text.begin(), _text.end(), other._text.begin(), other._text.end(),
                    [&](char16_t left, char16_t right) { return lower(left) == lower(right); });
}

}  // namespace nKTBAZ100
