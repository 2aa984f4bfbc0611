#pragma once

#include <string>
#include <string_view>

#include "platform/os/types.h"

namespace nKTBAZ100 {

// A wide string in which the letters A to Z equal their lower case.
class PLATFORM_API tCaseInsensitiveWString {
 public:
  explicit tCaseInsensitiveWString(std::u16string text) : _text(std::move(text)) {}
  // Each byte becomes one character, with sign extension.
  explicit tCaseInsensitiveWString(std::string_view text);

  bool operator==(const tCaseInsensitiveWString& other) const;

 private:
  std::u16string _text;
};

}  // namespace nKTBAZ100
