#pragma once

#include "platform/os/types.h"

namespace nKTVIBR100 {

// One field of one register, as routing tables name it: the field number in the top five bits, the register's index
// below. Field 0 is the whole register.
struct tFieldID {
  u32 index;
  u32 field = 0;

  static constexpr tFieldID decode(u32 identifier) { return {identifier & 0x7FFFFFF, identifier >> 27}; }
  constexpr u32 encode() const { return field << 27 | index; }

  // The same field in a bank of registers, one for each channel, of which this is the first.
  constexpr tFieldID ofChannel(u32 channel) const { return {index + channel, field}; }
};

}  // namespace nKTVIBR100
