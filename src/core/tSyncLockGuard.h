#pragma once

#include <memory>

#include "core/common.h"
#include "platform/os/iSync.h"

namespace nKTVIBR100 {

struct tSyncCloser {
  void operator()(iSync* sync) const { syncClose(sync, nullptr); }
};
using tOwnedSync = std::unique_ptr<iSync, tSyncCloser>;

// Holds a sync object for a scope; false when there is none, or the status holds an error.
class tSyncLockGuard {
 public:
  tSyncLockGuard(iSync* sync, tStatus2& status) {
    if (sync == nullptr || status.isFatal()) return;
    sync->acquire(iSync::kWaitForever, &status.code());
    if (status.isNotFatal()) _held = sync;
  }
  ~tSyncLockGuard() {
    if (_held != nullptr) _held->release();
  }
  tSyncLockGuard(const tSyncLockGuard&) = delete;
  tSyncLockGuard& operator=(const tSyncLockGuard&) = delete;

  explicit operator bool() const { return _held != nullptr; }

 private:
  iSync* _held = nullptr;
};

}  // namespace nKTVIBR100
