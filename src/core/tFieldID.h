#pragma once

#include "platform/routing/iRoutableResource.h"

namespace nKTVIBR100 {

// One field of one register; field 0 is the whole register. Encoded, it is a route attribute identifier.
struct tFieldID {
  u32 index;
  u32 field = 0;

  static constexpr tFieldID decode(u32 identifier) {
    return {nKTWEG210::routeHandlerOf(identifier), nKTWEG210::routeFieldOf(identifier)};
  }
  constexpr u32 encode() const { return nKTWEG210::makeRouteIdentifier(index, field); }

  // The same field in a bank of registers, one for each channel, of which this is the first.
  constexpr tFieldID ofChannel(u32 channel) const { return {index + channel, field}; }
};

}  // namespace nKTVIBR100
