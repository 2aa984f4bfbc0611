#pragma once

#include <array>

#include "core/common.h"
#include "platform/os/tSSVersion.h"

namespace nKTVIBR100 {

// What the module says of itself to installers and inventories.
struct tVersionBlock {
  std::array<u16, 4> fixedVersion;
  const char* fileVersion;
  const char* productVersion;
  const char* fileName;
  const char* internalName;
  const char* description;
};

ZIDERAV_API extern const tVersionBlock kVersionBlock;

ZIDERAV_API tSSVersion getCurrentVersion(i32& status);
ZIDERAV_API tSSVersion getOldestCompatibleVersion(i32& status);
// Stores an error, and traces it, unless this module can serve a caller built for that range. The name may be null.
ZIDERAV_API void compareVersion(tSSVersion newest, tSSVersion oldest, i32& status, const char* component);

// A library that does not match is only traced; the status never changes.
void checkDependencyVersions(tStatus2& status);

}  // namespace nKTVIBR100
