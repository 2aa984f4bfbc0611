#pragma once

#include <string>
#include <vector>

#include "platform/os/types.h"

struct tPackageEvent {
  u32 event;
  std::string fileName;
  std::string version;
  std::string tag;
};

using tModuleEventHandler = i32 (*)(u32 event);

PLATFORM_API void _pkgModulePackageEventLog(u32 event, const char* fileName, const char* version, const char* tag,
                                            tModuleEventHandler handler);

// Empties the log into the answer, oldest entry first.
PLATFORM_API std::vector<tPackageEvent> takePackageEvents();
