#pragma once

#include "platform/os/types.h"

namespace nKTVIBR100 {

// The module's one way from floating point to an integer: towards zero into 64 bits, of which a narrower type keeps
// the low ones. NaN, the infinities and whatever else does not fit 64 signed bits give 0.
template <class Integer>
constexpr Integer truncateTo(f64 value) {
  constexpr f64 kTwoToThe63 = 0x1p63;
  return value >= -kTwoToThe63 && value < kTwoToThe63 ? static_cast<Integer>(static_cast<i64>(value)) : 0;
}

}  // namespace nKTVIBR100
