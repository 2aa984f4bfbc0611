#include "platform/os/packageEventLog.h"

#include <mutex>
#include <utility>

namespace {

std::mutex logMutex;
std::vector<tPackageEvent> events;

}  // namespace

void _pkgModulePackageEventLog(u32 event, const char* fileName, const char* version, const char* tag,
                               tModuleEventHandler /*handler*/) {
  const std::lock_guard lock(logMutex);
  events.push_back({event, fileName, version, tag});
}

std::vector<tPackageEvent> takePackageEvents() {
  const std::lock_guard lock(logMutex);
  return std::exchange(events, {});
}
