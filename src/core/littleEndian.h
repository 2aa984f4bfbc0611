#pragma once

#include <array>
#include <climits>
#include <span>

#include "platform/os/types.h"

namespace nKTVIBR100 {

// Fills all the bytes, however many they are.
constexpr void storeLittleEndian(std::span<u8> bytes, u64 value) {
  for (u8& byte : bytes) {
    byte = static_cast<u8>(value);
    value >>= CHAR_BIT;
  }
}

template <class Integer>
constexpr std::array<u8, sizeof(Integer)> toLittleEndian(Integer value) {
  std::array<u8, sizeof(Integer)> bytes{};
  storeLittleEndian(bytes, value);
  return bytes;
}

template <class Integer>
constexpr Integer fromLittleEndian(std::span<const u8> bytes) {
  u64 value = 0;
  for (auto byte = bytes.rbegin(); byte != bytes.rend(); ++byte) value = value << CHAR_BIT | *byte;
  return static_cast<Integer>(value);
}

}  // namespace nKTVIBR100
