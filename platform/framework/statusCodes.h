#pragma once

#include "platform/diagnostics/tStatus2.h"

namespace nKTWUL100 {

constexpr i32 kErrorResourceReserved = -88708;
// The resource is not in the pool, or was taken out of it while the runtime held it.
constexpr i32 kErrorResourceGone = -88709;

constexpr const char* kFrameworkComponent = "framework";

}  // namespace nKTWUL100
