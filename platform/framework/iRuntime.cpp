/*
 * Records changes to a runtime as cloned settings, turns them into supervisors, and walks these
 * through link, reserve and bind and back again. A walk that fails part way is undone before the
 * call returns. Public calls other than notify open a tCall, which holds the device's lock once a
 * device is known; notify relies on a mutex of its own that also guards changes of state. While
 * supervisors reserve, the resource pool calls back through joinDevice to name the device, and
 * later through evict when a resource goes away.
 */
#include "platform/framework/iRuntime.h"

#include <mutex>
#include <optional>
#include <set>
#include <vector>

#include "platform/framework/tDeviceLock.h"
#include "platform/framework/tResourcePool.h"

namespace nKTWUL100 {
namespace {

class tChangeList final : public iRuntimeSpecificationChangeList {
 public:
  void addPrimitive(const iPrimitiveSettings& settings, const std::string& supervisorClassName,
                    const tEnvironmentID& /*environment*/, tStatus2& status) override {
    record(settings, true, supervisorClassName, status);
  }
  void updatePrimitive(const iPrimitiveSettings& settings, const tEnvironmentID& /*environment*/, bool /*flag*/,
                       tStatus2& status) override {
    // An update needs no class name, because applyChangeList finds the existing supervisor by the
    // identifier in the settings.
    record(settings, false, {}, status);
  }
  void clear(tStatus2& /*status*/) override { _changes.clear(); }
  // The span is a view of the vector, so a further change or a clear makes it invalid.
  std::span<const tChange> getChanges() const override { return _changes; }

 private:
  // Nothing is recorded when the status is already fatal or the clone is not an
  // iPrimitiveSettings; in the latter case the first pointer still owns the clone and deletes it.
  void record(const iPrimitiveSettings& settings, bool isNew, const std::string& className, tStatus2& status) {
    if (status.isFatal()) return;
    std::unique_ptr<nKTKLM100::iCloneable> clone(settings.clone(status.code()));
    auto* copy = nKTKLM100::checkedCast<iPrimitiveSettings>(clone.get(), status.code());
    if (copy == nullptr) return;
    // Ownership moves to the pointer built from the cast one on the next line. Without the release
    // both would delete the same object.
    std::ignore = clone.release();
    _changes.push_back({std::unique_ptr<iPrimitiveSettings>(copy), isNew, className});
  }

  std::vector<tChange> _changes;
};

}  // namespace

std::unique_ptr<iRuntimeSpecificationChangeList> tRuntimeSpecificationChangeListFactory::createChangeList(
    tStatus2& status) {
  return status.isFatal() ? nullptr : make<tChangeList>(&status.code());
}

}  // namespace nKTWUL100

namespace nKTWUL110 {
namespace {

using namespace nKTWUL100;

constexpr nKTZEK100::tOrigin kOrigin{kFrameworkComponent, "tRuntime"};

// The facade and the peer lookup are private bases, so only the runtime itself can hand them out:
// the first to initialize, the second to link.
class tRuntime final : public iRuntime, private iRuntimeFacade, private iPeerLookup {
 public:
  ~tRuntime() override {
    // A destructor has nobody to report to, so errors of the take-down end here. Use
    // destroyRuntime to see them.
    tStatus2 dropped;
    unlink(dropped);
  }

  iPrimitiveSupervisor* getPrimitive(u32 primitiveID, tStatus2& status) override {
    const tCall call(*this);
    return isUsable(status) ? findPeer(primitiveID) : nullptr;
  }

  void applyChangeList(const iRuntimeSpecificationChangeList& changeList, tStatus2& status) override {
    const tCall call(*this);
    if (!isUsable(status)) return;
    // The loop does not break on a failure. The fatal status makes add and require turn down the
    // remaining changes, while those already applied stay.
    for (const auto& change : changeList.getChanges()) {
      const u32 id = change.settings->getRuntimePrimitiveID(status);
      if (change.isNew) {
        add(id, change, status);
      } else if (auto* supervisor = require(id, status)) {
        supervisor->updateSettings(*change.settings, status);
      }
    }
  }

  void link(tStatus2& status) override {
    const tCall call(*this);
    if (!isIn(kRuntimeUnlinked, status)) return;
    const auto linked = stepUp(status, [&](iPrimitiveSupervisor& each) { each.link(*this, status); });
    // The primitive that failed is not unlinked, only those before it.
    if (status.isFatal()) return stepDown(linked, &iPrimitiveSupervisor::unlink, status);
    enter(kRuntimeLinked);
  }

  void reserve(tStatus2& status) override {
    const tCall call(*this);
    if (!isIn(kRuntimeLinked, status)) return;
    // If the second of three primitives fails to bind, bound is 1, so unbind runs on the second
    // and then the first. All three were reserved, so release then unreserves the third, second
    // and first. If the second fails to reserve instead, nothing is unbound and only the first is
    // unreserved.
    const auto reserved = stepUp(status, [&](iPrimitiveSupervisor& each) { each.reserve(status); });
    if (status.isNotFatal()) {
      const auto bound = stepUp(status, [&](iPrimitiveSupervisor& each) { each.bind(status); });
      // The one that failed may have handed some of its peers to its hardware already.
      if (status.isFatal()) stepDown(bound + 1, &iPrimitiveSupervisor::unbind, status);
    }
    if (status.isFatal()) return release(reserved, status);
    enter(kRuntimeReserved);
  }

  void unreserve(tStatus2& status) override {
    const tCall call(*this);
    // Makes the call harmless in other states, which unlink relies on, and the destructor through
    // it.
    if (_state != kRuntimeReserved) return;
    // First added, first cleaned up: the sources of events and samples come before what they feed.
    for (const auto& each : _primitives) runAnyway(status, [&](tStatus2& own) { each.supervisor->cleanup(own); });
    stepDown(_primitives.size(), &iPrimitiveSupervisor::unbind, status);
    release(_primitives.size(), status);
    enter(kRuntimeLinked);
  }

  void unlink(tStatus2& status) override {
    const tCall call(*this);
    unreserve(status);
    // An evicted runtime passes this test too: its primitives were unreserved by evict but are
    // still linked.
    if (_state != kRuntimeUnlinked) stepDown(_primitives.size(), &iPrimitiveSupervisor::unlink, status);
    enter(kRuntimeUnlinked);
  }

  void control(const tRuntimePrimitiveRequest& request, iControlParameterBlock* in, iControlParameterBlock* out,
               tStatus2& status) override {
    const tCall call(*this);
    // The state is checked under the device's lock, which stays held while the supervisor works,
    // so the runtime cannot be unreserved by another thread in the middle of a request.
    if (!isIn(kRuntimeReserved, status)) return;
    if (auto* supervisor = require(request.primitiveID, status)) supervisor->control(request.code, in, out, status);
  }

  // Without the device's lock, which the request that is to be woken holds.
  void notify(u32 primitiveID, u32 value, tStatus2& status) override {
    // A change of state takes this mutex while it holds the device's lock. A supervisor's notify
    // must therefore not wait for the device's lock, or the two threads would block each other.
    const std::lock_guard lock(_notifyMutex);
    if (!isIn(kRuntimeReserved, status)) return;
    if (auto* supervisor = require(primitiveID, status)) supervisor->notify(value);
  }

  tRuntimeState getState(tStatus2& /*status*/) override {
    const tCall call(*this);
    return _state;
  }

  // Requests run on their caller's thread, so it is enough to have had the lock.
  void synchronize(tStatus2& status) override {
    const tCall call(*this);
    isUsable(status);
  }

  u32 newPrimitiveID(tStatus2& status) override {
    const tCall call(*this);
    if (status.isFatal()) return kNoPrimitiveID;
    // The loop's insert also marks the number as issued. If a primitive carries 0 and 1 has been
    // issued, it skips both and answers 2.
    u32 id = 0;
    while (findPeer(id) != nullptr || !_issuedIDs.insert(id).second) ++id;
    return id;
  }

  void releasePrimitiveID(u32 primitiveID, tStatus2& /*status*/) override {
    const tCall call(*this);
    _issuedIDs.erase(primitiveID);
  }

 private:
  struct tPrimitive {
    u32 id;
    std::unique_ptr<iPrimitiveSupervisor> supervisor;
  };

  // Holds the device's lock for one call. The call that first reserves something learns the device half way.
  struct tCall {
    // Not inlined, or g++ 12 misses that the destructor takes the pointer back and warns of it.
    [[gnu::noinline]] explicit tCall(tRuntime& runtime) : runtime(runtime) {
      // The lock is recursive, so a call made inside another, such as unreserve inside unlink,
      // simply takes it again.
      if (runtime._device) lock.emplace(*runtime._device);
      outer = std::exchange(runtime._call, this);
    }
    // The body runs before the members are destroyed, so the pointer is put back while the lock is
    // still held.
    ~tCall() { runtime._call = outer; }

    tRuntime& runtime;
    const tCall* outer;
    mutable std::optional<tDeviceLock> lock;
  };

  void joinDevice(const nKTKLM100::tGUID& device, tStatus2& status) override {
    // The first device joined stays the runtime's device for good; a different one later gives
    // kErrorBadArgument.
    if (status.isFatal() || _device == device) return;
    if (_device) return kOrigin.raise(status, kErrorBadArgument);
    _device = device;
    // The call under way began without a lock because no device was known. It gets one now and
    // keeps it until it returns.
    if (_call != nullptr) _call->lock.emplace(device);
  }

  void evict() override {
    tStatus2 dropped;
    unreserve(dropped);
    // Must follow unreserve, which acts only in the reserved state and leaves the runtime linked.
    enter(kRuntimeEvicted);
  }

  iPrimitiveSupervisor* findPeer(u32 primitiveID) override {
    for (const auto& each : _primitives) {
      if (each.id == primitiveID) return each.supervisor.get();
    }
    return nullptr;
  }

  iPrimitiveSupervisor* require(u32 primitiveID, tStatus2& status) {
    auto* supervisor = status.isFatal() ? nullptr : findPeer(primitiveID);
    if (supervisor == nullptr) kOrigin.raise(status, kErrorBadArgument);
    return supervisor;
  }

  bool isUsable(tStatus2& status) const {
    // Tested before isIn compares states, so an evicted runtime reports the lost resource and not
    // a call at the wrong time.
    if (_state == kRuntimeEvicted) kOrigin.raise(status, kErrorResourceGone);
    return status.isNotFatal();
  }

  bool isIn(tRuntimeState state, tStatus2& status) const {
    if (isUsable(status) && _state != state) kOrigin.raise(status, kErrorNotAllowedNow);
    return status.isNotFatal();
  }

  void enter(tRuntimeState state) {
    // Waits for a notify that is under way, so none still runs under the old state when this
    // returns.
    const std::lock_guard lock(_notifyMutex);
    _state = state;
  }

  void add(u32 id, const iRuntimeSpecificationChangeList::tChange& change, tStatus2& status) {
    if (!isIn(kRuntimeUnlinked, status)) return;
    if (id == kNoPrimitiveID || findPeer(id) != nullptr) return kOrigin.raise(status, kErrorBadArgument);
    auto supervisor = nKTKLM100::createByName<iPrimitiveSupervisor>(change.supervisorClassName, status.code());
    if (supervisor) supervisor->initialize(*change.settings, this, status);
    // A supervisor joins the list only once it is initialized; one that failed is destroyed on
    // return.
    if (status.isNotFatal()) _primitives.push_back({id, std::move(supervisor)});
  }

  // Answers how many primitives took the step before one failed.
  template <class Step>
  std::size_t stepUp(const tStatus2& status, Step step) {
    // The step writes to the same status through its own capture. The primitive that fails is not
    // counted: when the third fails, the answer is 2.
    std::size_t count = 0;
    for (const auto& each : _primitives) {
      step(*each.supervisor);
      if (status.isFatal()) break;
      ++count;
    }
    return count;
  }

  // Takes the first `count` primitives one step back, the last of them first.
  void stepDown(std::size_t count, void (iPrimitiveSupervisor::*step)(tStatus2&), tStatus2& status) {
    while (count-- > 0) runAnyway(status, [&](tStatus2& own) { (*_primitives[count].supervisor.*step)(own); });
  }

  // The pool must not remember this runtime afterwards, not even for a primitive whose identifier has been changed
  // since it was reserved.
  void release(std::size_t count, tStatus2& status) {
    // Supervisors give back what they know of first; releaseAll then picks up what the pool still
    // lists for this runtime.
    stepDown(count, &iPrimitiveSupervisor::unreserve, status);
    if (_device)
      runAnyway(status, [&](tStatus2& own) { tResourcePool::instance(own)->releaseAll(*_device, this, own); });
  }

  std::optional<nKTKLM100::tGUID> _device;
  // The innermost call under way, or null; joinDevice puts the lock into it.
  const tCall* _call = nullptr;
  tRuntimeState _state = kRuntimeUnlinked;
  std::set<u32> _issuedIDs;
  // Keeps the runtime reserved, and so its list unchanged and its device alive, for the length of a notify.
  std::mutex _notifyMutex;
  // In the order of addition, which cleanup follows and stepDown reverses.
  std::vector<tPrimitive> _primitives;
};

}  // namespace

std::unique_ptr<iRuntime> tRuntimeFactory::createRuntime(const std::string& /*hostName*/, tStatus2& status) {
  return status.isFatal() ? nullptr : make<tRuntime>(&status.code());
}

void tRuntimeFactory::destroyRuntime(std::unique_ptr<iRuntime>& runtime, tStatus2& status) {
  // The destructor unlinks again, but finds the runtime already unlinked and does nothing more.
  if (runtime) runtime->unlink(status);
  runtime.reset();
}

}  // namespace nKTWUL110
