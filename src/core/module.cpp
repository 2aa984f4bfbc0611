#include "core/module.h"

#include "core/names.h"
#include "core/tModuleStatic.h"
#include "core/tShareableCompositeTimerRegistrar.h"
#include "core/version.h"
#include "platform/os/packageEventLog.h"

namespace nKTVIBR100 {
namespace {

constexpr const char* kVersionText = "1.3.0f0 2004/07/08 13:26:05 ziderav/posix/native/gcc/release";
constexpr tGUID kMultiDeviceSyncGUID({0xBA6EA9C1, 0x21FF, 0x11D6, {0x89, 0x29, 0x00, 0xA0, 0xCC, 0x54, 0xBD, 0x5A}});

// The timer on which tasks that span several devices wait for all of them to settle.
struct tMultiDeviceSync {
  tTimerIdentifier id{kMultiDeviceSyncGUID, kMultiDeviceSyncTimerName, 0};
  std::unique_ptr<iCompositeTimerTimeout> timer;
};

tModuleStatic<tMultiDeviceSync> multiDeviceSync;
bool isRegistrarInUse = false;
bool moduleLoaded = false;
bool moduleStarted = false;

i32 handleTimerRegistrarModuleEvent(u32 event) {
  using tRegistrar = tShareableCompositeTimerRegistrar;
  tStatus2 status;
  if (event == kEventLoad) {
    isRegistrarInUse = true;
    tRegistrar::open(status);
    multiDeviceSync->timer = iCompositeTimerTimeout::create(status);
    tRegistrar::registerTimer(multiDeviceSync->id, multiDeviceSync->timer.get(), status);
  } else if (event == kEventUnload && std::exchange(isRegistrarInUse, false)) {
    if (multiDeviceSync->timer) tRegistrar::unregisterTimer(multiDeviceSync->id, status);
    multiDeviceSync->timer.reset();
    tRegistrar::close(status);
  }
  return status.getCode();
}

i32 load() {
  tModuleStaticList::constructAll();
  tStatus2 status;
  checkDependencyVersions(status);
  status.setCode(handleTimerRegistrarModuleEvent(kEventLoad));
  // No detach follows a refused load, so it has to clear up after itself.
  if (status.isFatal()) handleModuleEvent(kEventUnload);
  return status.getCode();
}

void logEvent(tModuleEvent event) {
  _pkgModulePackageEventLog(event, kVersionBlock.fileName, kVersionText, "ssMain", handleModuleEvent);
}

bool logAndHandle(tModuleEvent event) {
  logEvent(event);
  return !isFatal(handleModuleEvent(event));
}

void handleAndLog(tModuleEvent event) {
  handleModuleEvent(event);
  logEvent(event);
}

}  // namespace

i32 handleModuleEvent(u32 event) {
  if (event == kEventLoad) return load();
  const i32 code = handleTimerRegistrarModuleEvent(event);
  if (event == kEventUnload) tModuleStaticList::destroyAll();
  return code;
}

}  // namespace nKTVIBR100

int dllEntryPoint(void* /*module*/, u32 reason, void* /*reserved*/) {
  using namespace nKTVIBR100;
  switch (reason) {
    case kProcessAttach:
      moduleLoaded = logAndHandle(kEventLoad);
      moduleStarted = moduleLoaded && logAndHandle(kEventStart);
      return moduleStarted;
    case kProcessDetach:
      if (moduleStarted) handleAndLog(kEventStop);
      if (moduleLoaded) handleAndLog(kEventUnload);
      return true;
    case kThreadAttach:
      return !nKTVIBR100::isFatal(handleModuleEvent(kEventThreadAttach));
    case kThreadDetach:
      handleModuleEvent(kEventThreadDetach);
      return true;
    default:
      return true;
  }
}
