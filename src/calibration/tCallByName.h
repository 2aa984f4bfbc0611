#pragma once

#include <mutex>
#include <type_traits>

#include "core/common.h"
#include "platform/config/tPEWConfiguration.h"

namespace nKTVIBR100 {

// The hardware configuration of one family's C functions: opened on first use, by any thread, and never released.
class tLazyConfiguration {
 public:
  // Null on failure; the next call tries again.
  const nKTPEF100::tPEWConfiguration* get(tStatus2& status);

 private:
  std::mutex _mutex;
  nKTPEF100::tPEWConfiguration* _configuration = nullptr;
};

// The body of a C function that names its device. At its end the status code goes through the pointer; without one, a
// failure goes to the trace.
class tCallByName {
 public:
  tCallByName(tLazyConfiguration& configuration, const char* deviceName, i32* statusCode, const char* function);
  ~tCallByName();
  tCallByName(const tCallByName&) = delete;
  tCallByName& operator=(const tCallByName&) = delete;

  // Opens a manager for this one operation.
  template <class Manager, class Operation, class... Arguments>
  auto run(Operation operation, Arguments... arguments) {
    Manager manager({}, _device, _status);
    manager.open(_status);
    if constexpr (std::is_void_v<decltype((manager.*operation)(arguments..., _status))>) {
      (manager.*operation)(arguments..., _status);
      manager.close(_status);
    } else {
      const auto value = (manager.*operation)(arguments..., _status);
      manager.close(_status);
      return value;
    }
  }

  bool hasFailed() const { return _status.isFatal(); }

 private:
  const char* _deviceName;
  i32* _statusCode;
  const char* _function;
  tStatus2 _status;
  tGUID _device;
};

}  // namespace nKTVIBR100
