/*
 * Builds masks and moves fields in and out of register words.
 */
#pragma once

#include "platform/os/types.h"

namespace nSim {

constexpr u32 bit(u32 position) { return u32{1} << position; }
// Shifting by 32 would be undefined, hence the separate case.
constexpr u32 allOnes(u32 width) { return width >= 32 ? ~u32{0} : bit(width) - 1; }

struct tBitField {
  u32 lowestBit;
  u32 width;

  constexpr u32 of(u32 word) const { return (word >> lowestBit) & allOnes(width); }
  constexpr u32 place(u32 value) const { return (value & allOnes(width)) << lowestBit; }
};

}  // namespace nSim
