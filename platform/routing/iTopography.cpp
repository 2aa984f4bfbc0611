#include "platform/routing/iTopography.h"

#include <algorithm>

namespace nKTWEG210 {

bool isNameBefore(std::string_view left, std::string_view right) {
  // Not std::tolower: the order must not depend on the host's locale.
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; };
  return std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end(),
                                      [&](char a, char b) { return lower(a) < lower(b); });
}

}  // namespace nKTWEG210
