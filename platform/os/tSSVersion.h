#pragma once

#include <compare>
#include <string>

#include "platform/os/types.h"

// From the top: 8 bits major, 4 minor, 4 update, 2 phase (development, alpha, beta, final), 14 build.
struct PLATFORM_API tSSVersion {
  u32 packed = 0;

  // As in "1.3.0f0".
  std::string toString() const;

  // NOLINTNEXTLINE(modernize-use-nullptr): clang-tidy 14 takes the zero inside a defaulted <=> for a pointer.
  friend constexpr auto operator<=>(const tSSVersion&, const tSSVersion&) = default;
};

// The versions that a caller can work with, or that a library can stand in for.
struct PLATFORM_API tSSVersionRange {
  tSSVersion newest;
  tSSVersion oldest;

  // The status code with which a library of this range answers a caller that desires the other.
  i32 serve(const tSSVersionRange& desired) const;
};
