#pragma once

#include "core/common.h"

namespace nKTVIBR100 {

// How far a primitive has come: 0 created, 1 initialized, 2 linked, 3 reserved, 4 bound, 5 committed, 6 started. It
// moves one step at a time and never back to 0; only the target of a transition counts, not its direction. For the one
// thread that drives its supervisor.
class ZIDERAV_API iSupervisorStateTracker : public tBrokerClass<iSupervisorStateTracker> {
 public:
  static constexpr const char* kClassName = "nKTVIBR100::iSupervisorStateTracker";
  static std::unique_ptr<iSupervisorStateTracker> create(tStatus2& status);

  virtual void transitionUpTo1(tStatus2& status) { transitionTo(1, status); }
  virtual void transitionUpTo2(tStatus2& status) { transitionTo(2, status); }
  virtual void transitionUpTo3(tStatus2& status) { transitionTo(3, status); }
  virtual void transitionUpTo4(tStatus2& status) { transitionTo(4, status); }
  virtual void transitionUpTo5(tStatus2& status) { transitionTo(5, status); }
  virtual void transitionUpTo6(tStatus2& status) { transitionTo(6, status); }
  virtual void transitionDownTo5(tStatus2& status) { transitionTo(5, status); }
  virtual void transitionDownTo4(tStatus2& status) { transitionTo(4, status); }
  virtual void transitionDownTo3(tStatus2& status) { transitionTo(3, status); }
  virtual void transitionDownTo2(tStatus2& status) { transitionTo(2, status); }
  virtual void transitionDownTo1(tStatus2& status) { transitionTo(1, status); }

  // These move even when the status holds an error.
  virtual void forceTransitionUpTo1(tStatus2& status) { forceTransitionTo(1, status); }
  virtual void forceTransitionUpTo2(tStatus2& status) { forceTransitionTo(2, status); }
  virtual void forceTransitionUpTo3(tStatus2& status) { forceTransitionTo(3, status); }
  virtual void forceTransitionUpTo4(tStatus2& status) { forceTransitionTo(4, status); }
  virtual void forceTransitionUpTo5(tStatus2& status) { forceTransitionTo(5, status); }
  virtual void forceTransitionUpTo6(tStatus2& status) { forceTransitionTo(6, status); }
  virtual void forceTransitionDownTo5(tStatus2& status) { forceTransitionTo(5, status); }
  virtual void forceTransitionDownTo4(tStatus2& status) { forceTransitionTo(4, status); }
  virtual void forceTransitionDownTo3(tStatus2& status) { forceTransitionTo(3, status); }
  virtual void forceTransitionDownTo2(tStatus2& status) { forceTransitionTo(2, status); }
  virtual void forceTransitionDownTo1(tStatus2& status) { forceTransitionTo(1, status); }

  virtual bool canTransitionUpTo1() const { return canTransitionTo(1); }
  virtual bool canTransitionUpTo2() const { return canTransitionTo(2); }
  virtual bool canTransitionUpTo3() const { return canTransitionTo(3); }
  virtual bool canTransitionUpTo4() const { return canTransitionTo(4); }
  virtual bool canTransitionUpTo5() const { return canTransitionTo(5); }
  virtual bool canTransitionUpTo6() const { return canTransitionTo(6); }
  virtual bool canTransitionDownTo5() const { return canTransitionTo(5); }
  virtual bool canTransitionDownTo4() const { return canTransitionTo(4); }
  virtual bool canTransitionDownTo3() const { return canTransitionTo(3); }
  virtual bool canTransitionDownTo2() const { return canTransitionTo(2); }
  virtual bool canTransitionDownTo1() const { return canTransitionTo(1); }

  virtual bool isAtLeast1() const { return getState() >= 1; }
  virtual bool isAtLeast2() const { return getState() >= 2; }
  virtual bool isAtLeast3() const { return getState() >= 3; }
  virtual bool isAtLeast4() const { return getState() >= 4; }
  virtual bool isAtLeast5() const { return getState() >= 5; }
  virtual bool isAtLeast6() const { return getState() >= 6; }

  virtual bool isBelow6() const { return !isAtLeast6(); }
  virtual bool isBelow5() const { return !isAtLeast5(); }
  virtual bool isBelow4() const { return !isAtLeast4(); }
  virtual bool isBelow3() const { return !isAtLeast3(); }
  virtual bool isBelow2() const { return !isAtLeast2(); }

 private:
  virtual i32 getState() const = 0;
  virtual bool canTransitionTo(i32 target) const = 0;
  virtual void transitionTo(i32 target, tStatus2& status) = 0;

  void forceTransitionTo(i32 target, tStatus2& status) {
    runAnyway(status, [&](tStatus2& own) { transitionTo(target, own); });
  }
};

}  // namespace nKTVIBR100
