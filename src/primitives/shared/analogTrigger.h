#pragma once

#include "platform/os/types.h"

namespace nKTVIBR100 {

// The timing controller's selection of the board's analog trigger.
constexpr u32 kTriggerSelection = 1;

// The registers have no room for the sign extension of a negative level.
constexpr u32 toTriggerLevelBits(i32 level) { return static_cast<u32>(level) & 0xFFFFFF; }

}  // namespace nKTVIBR100
