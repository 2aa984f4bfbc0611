#pragma once

#include "platform/os/types.h"

namespace nSim {

// A linear congruential generator: one multiplication a draw, and the same sequence on every machine.
class tRandom {
 public:
  explicit tRandom(u64 seed = 0) : _state(seed) {
    // Neighbouring seeds would otherwise begin with related draws.
    for (int round = 0; round < 3; ++round) _state ^= next();
  }

  u32 next() {
    _state = _state * 6364136223846793005U + 1442695040888963407U;
    return static_cast<u32>(_state >> 32);
  }

  // Evenly spread between -limit and +limit.
  f64 within(f64 limit) { return limit * (next() * 0x1p-31 - 1); }

  // Between -1 and +1, mostly near zero, and exactly symmetric about it.
  f64 noise() {
    const u32 draw = next();
    return (static_cast<i32>(draw >> 16) - static_cast<i32>(draw & 0xFFFF)) * 0x1p-16;
  }

 private:
  u64 _state;
};

}  // namespace nSim
