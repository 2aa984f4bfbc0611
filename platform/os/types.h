#pragma once

#include <cstddef>
#include <cstdint>

// Marks what the platform library exports. Every platform class that the module names needs it, interfaces included:
// without it the module would get a private copy of the class identifier, and casts would fail.
#define PLATFORM_API __attribute__((visibility("default")))

using u8 = std::uint8_t;
using u16 = std::uint16_t;
using u32 = std::uint32_t;
using u64 = std::uint64_t;
using i8 = std::int8_t;
using i16 = std::int16_t;
using i32 = std::int32_t;
using i64 = std::int64_t;
using f32 = float;
using f64 = double;
