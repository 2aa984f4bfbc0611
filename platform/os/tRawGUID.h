#pragma once

#include <array>
#include <compare>

#include "platform/os/types.h"

struct tRawGUID {
  u32 data1 = 0;
  u16 data2 = 0;
  u16 data3 = 0;
  std::array<u8, 8> data4{};

  // NOLINTNEXTLINE(modernize-use-nullptr): clang-tidy 14 takes the zero inside a defaulted <=> for a pointer.
  friend constexpr auto operator<=>(const tRawGUID&, const tRawGUID&) = default;
};

// A random GUID; all zero when the status holds an error.
PLATFORM_API tRawGUID oskGenerateGUID(const i32* status);
