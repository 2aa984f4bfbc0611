/*
 * Maps identifiers to composite timers for the whole process, behind one mutex that exists only
 * between open and close. Each lookup or change first passes through lockIfOpen, which raises an
 * error when the registrar is closed. The map itself lives as long as the module is loaded, so its
 * entries outlast a close and a later open finds them again.
 */
#include "core/tShareableCompositeTimerRegistrar.h"

#include <unordered_map>

#include "core/tModuleStatic.h"
#include "core/tSyncLockGuard.h"

namespace nKTVIBR100 {
namespace {

constexpr tOrigin kOrigin{kComponentName, "tShareableCompositeTimerRegistrar"};

tModuleStatic<std::unordered_map<tTimerIdentifier, iCompositeTimerTimeout*>> timers;
// Null while the registrar is closed.
constinit tOwnedSync lock;

tSyncLockGuard lockIfOpen(tStatus2& status, i32 lineIfClosed) {
  if (!lock) kOrigin.raise(status, kErrorUnexpected, lineIfClosed);
  return {lock.get(), status};
}

}  // namespace

void tShareableCompositeTimerRegistrar::open(tStatus2& status) {
  // A second open keeps the existing mutex, which other threads may be holding.
  if (status.isFatal() || lock) return;
  lock.reset(syncOpen(kSyncMutex, &status.code()));
  if (!lock) kOrigin.raise(status, kErrorOutOfMemory, 114);
}

void tShareableCompositeTimerRegistrar::close(tStatus2& /*status*/) { lock.reset(); }

void tShareableCompositeTimerRegistrar::registerTimer(const tTimerIdentifier& id, iCompositeTimerTimeout* timer,
                                                      tStatus2& status) {
  const tSyncLockGuard guard = lockIfOpen(status, 157);
  if (!guard) return;
  if (timer == nullptr) return kOrigin.raise(status, kErrorTimerNotFound, 162);
  // An identifier already in use keeps its first timer; the new pointer is not stored.
  if (!timers->try_emplace(id, timer).second) kOrigin.raise(status, kErrorTimerAlreadyRegistered, 182);
}

void tShareableCompositeTimerRegistrar::unregisterTimer(const tTimerIdentifier& id, tStatus2& status) {
  const tSyncLockGuard guard = lockIfOpen(status, 202);
  if (guard && timers->erase(id) == 0) kOrigin.raise(status, kErrorTimerNotFound, 223);
}

bool tShareableCompositeTimerRegistrar::isRegistered(const tTimerIdentifier& id, tStatus2& status) {
  const tSyncLockGuard guard = lockIfOpen(status, 246);
  // False also when the lock was not obtained; the status tells the two apart.
  return guard && timers->contains(id);
}

iCompositeTimerTimeout* tShareableCompositeTimerRegistrar::findTimer(const tTimerIdentifier& id, tStatus2& status) {
  const tSyncLockGuard guard = lockIfOpen(status, 291);
  if (!guard) return nullptr;
  // The lock is released on return and covers only the lookup, so whoever registered the timer
  // must keep it alive while others use the pointer.
  if (const auto found = timers->find(id); found != timers->end()) return found->second;
  kOrigin.raise(status, kErrorTimerNotFound, 324);
  return nullptr;
}

}  // namespace nKTVIBR100
