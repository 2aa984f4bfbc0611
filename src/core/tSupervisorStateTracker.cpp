/*
 * Keeps one integer state, starting at 0, that moves a single step up or down per call, and
 * registers the class so that create() can build it through its static class. A refused step
 * raises an error in the caller's status and leaves the state as it was.
 */
#include "core/iSupervisorStateTracker.h"
#include "core/tModuleStatic.h"

namespace nKTVIBR100 {
namespace {

constexpr tOrigin kOrigin{kComponentName, "tSupervisorStateTracker"};

class tSupervisorStateTracker final : public tBrokerClass<tSupervisorStateTracker, iSupervisorStateTracker> {
 public:
  static constexpr const char* kClassName = "nKTVIBR100::tSupervisorStateTracker";

 private:
  i32 getState() const override { return _state; }

  // Every target lies in 1 to 6, so being a neighbour is all it takes.
  bool canTransitionTo(i32 target) const override { return target == _state + 1 || target == _state - 1; }

  void transitionTo(i32 target, tStatus2& status) override {
    if (status.isFatal()) return;
    // From state 2 the targets 1 and 3 pass, while 2 itself and 4 raise the error and return
    // before the state changes.
    if (!canTransitionTo(target)) return kOrigin.raise(status, kErrorIllegalTransition, 143);
    _state = target;
  }

  i32 _state = 0;
};

tRegistered<iSupervisorStateTracker, tSupervisorStateTracker> registrations;

}  // namespace

std::unique_ptr<iSupervisorStateTracker> iSupervisorStateTracker::create(tStatus2& status) {
  return newInstanceAs<tSupervisorStateTracker>(tSupervisorStateTracker::staticGetClass(status.code()), status.code());
}

}  // namespace nKTVIBR100
