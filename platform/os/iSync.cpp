#include "platform/os/iSync.h"

#include <chrono>
#include <mutex>

#include "platform/os/memory.h"

namespace {

class tMutexSync final : public iSync, public tHeapObject {
 public:
  void acquire(i32 timeout, i32* status) override {
    if (isFatal(status)) return;
    if (timeout == kWaitForever) return _mutex.lock();
    if (!tryLockFor(std::chrono::milliseconds(timeout))) storeCode(status, kErrorNotAllowedNow);
  }

  void release() override { _mutex.unlock(); }

 private:
  bool tryLockFor(std::chrono::milliseconds timeout) {
#ifdef __SANITIZE_THREAD__
    // The thread sanitizer of g++ 12 does not see a lock taken on the steady clock, and would then report its release
    // as a fault and every access under it as a race. It does see one taken on the system clock.
    return _mutex.try_lock_until(std::chrono::system_clock::now() + timeout);
#else
    return _mutex.try_lock_for(timeout);
#endif
  }

  std::recursive_timed_mutex _mutex;
};

}  // namespace

iSync* syncOpen(const tSyncParameters& parameters, i32* status) {
  if (parameters != kSyncMutex) storeCode(status, kErrorBadArgument);
  return parameters != kSyncMutex || isFatal(status) ? nullptr : make<tMutexSync>(nullptr).release();
}

void syncClose(iSync* sync, i32* /*status*/) { delete static_cast<tMutexSync*>(sync); }
