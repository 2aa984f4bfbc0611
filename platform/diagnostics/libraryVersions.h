#pragma once

#include "platform/os/tSSVersion.h"

// Each library tells a caller whether it can serve the range of versions that the caller was built against.

namespace nKTYOD120 {
PLATFORM_API extern tSSVersionRange installedVersions;
PLATFORM_API void compareVersion(tSSVersion newest, tSSVersion oldest, i32& status, const char* component);
}  // namespace nKTYOD120

namespace nKTKEW100 {
PLATFORM_API extern tSSVersionRange installedVersions;
PLATFORM_API void compareVersion(tSSVersion newest, tSSVersion oldest, i32& status, const char* component);
}  // namespace nKTKEW100

namespace nKTZEK100 {
PLATFORM_API extern tSSVersionRange installedVersions;
PLATFORM_API void compareVersion(tSSVersion newest, tSSVersion oldest, i32& status, const char* component);
}  // namespace nKTZEK100
