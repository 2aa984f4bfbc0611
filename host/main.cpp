#include <cstdio>

#include "core/module.h"
#include "core/version.h"
#include "platform/os/packageEventLog.h"

int main() {
  using namespace nKTVIBR100;
  if (!dllEntryPoint(nullptr, kProcessAttach, nullptr)) {
    std::fputs("The module refused to load.\n", stderr);
    return 1;
  }
  i32 status = 0;
  std::printf("ziderav %s\n", getCurrentVersion(status).toString().c_str());
  dllEntryPoint(nullptr, kProcessDetach, nullptr);

  for (const tPackageEvent& entry : takePackageEvents()) {
    std::printf("event %u: %s %s\n", entry.event, entry.fileName.c_str(), entry.version.c_str());
  }
}
