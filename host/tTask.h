#pragma once

#include <vector>

#include "platform/framework/iRuntime.h"
#include "settings/tSettingsOf.h"

namespace nHost {

using namespace nKTVIBR100;
using nKTWUL100::iControlParameterBlock;
using nKTWUL100::tPrimitiveSettings;

// A job on one device: a set of primitives in a runtime of the framework. A subclass holds their settings as public
// members, which may be changed until reserve. Destroying a task stops it and releases the device.
class tTask {
 public:
  tTask(const tTask&) = delete;
  tTask& operator=(const tTask&) = delete;

  // In this order; from commit to uncommit any number of times.
  void reserve(tStatus2& status);
  void commit(tStatus2& status);
  void start(tStatus2& status);
  // These two go through every primitive, whatever has failed.
  void stop(tStatus2& status);
  void uncommit(tStatus2& status);

  // Hands a primitive its changed settings, for the next commit.
  void update(const tPrimitiveSettings& settings, tStatus2& status);
  void control(const tPrimitiveSettings& settings, u32 code, tStatus2& status, iControlParameterBlock* in = nullptr,
               iControlParameterBlock* out = nullptr);
  // Null if the construction failed.
  nKTWUL110::iRuntime* getRuntime() const { return _runtime.get(); }

  // Primitives are committed in the order in which they are added. The settings must outlive the task's use; the answer
  // is the number by which peers know the primitive.
  u32 add(tPrimitiveSettings& settings, tStatus2& status);
  // For a primitive of the board, which the driver knows by a name from core/names.h.
  template <class Settings>
  u32 add(Settings& settings, const char* name, tStatus2& status) {
    settings.resourceIdentifier = tGeneralIdentifier{_device, name, 0};
    return add(settings, status);
  }

 protected:
  tTask(const tGUID& device, tStatus2& status);
  ~tTask() = default;

  template <class Supervisor>
  Supervisor* findSupervisor(const tPrimitiveSettings& settings, tStatus2& status) const {
    if (status.isFatal()) return nullptr;
    return checkedCast<Supervisor>(_runtime->getPrimitive(settings.getRuntimePrimitiveID(status), status),
                                   status.code());
  }

  const tGUID _device;
  // They are stopped in reverse.
  std::vector<const tPrimitiveSettings*> _startOrder;

 private:
  std::vector<const tPrimitiveSettings*> _commitOrder;
  std::unique_ptr<nKTWUL110::iRuntime> _runtime;
};

}  // namespace nHost
