#include "primitives/tSupervisorFrame.h"

namespace nKTVIBR100 {

using nKTWUL100::tResourcePool;
using tTracker = iSupervisorStateTracker;

void tSupervisorFrame::initialize(const nKTWUL100::iPrimitiveSettings& settings, nKTWUL100::iRuntimeFacade* facade,
                                  tStatus2& status) {
  if (status.isFatal()) return;
  // Only the first, or a repeated one where each starts over; the tracker says why any other is refused.
  if (getState() != 0 && !(_traits.restartsOnInitialize && getState() == 1)) {
    return stepFrom(0, &tTracker::canTransitionUpTo1, &tTracker::transitionUpTo1, status);
  }
  if (_traits.restartsOnInitialize) _tracker.reset();
  // A reservation can be given back only in the name in which it was made.
  if (!_reservation) _facade = facade;
  updateSettings(settings, status);
  if (status.isNotFatal()) onInitialize(status);
  step(&tTracker::transitionUpTo1, status);
}

void tSupervisorFrame::link(iPeerLookup& peers, tStatus2& status) {
  if (status.isFatal()) return;
  onLink(peers, status);
  stepFrom(1, &tTracker::canTransitionUpTo2, &tTracker::transitionUpTo2, status);
}

void tSupervisorFrame::reserve(tStatus2& status) {
  if (status.isFatal()) return;
  const bool wasReserved = _reservation.has_value();
  acquireHardware(status);
  stepFrom(2, &tTracker::canTransitionUpTo3, &tTracker::transitionUpTo3, status);
  if (status.isFatal() && !wasReserved) releaseHardware();
}

void tSupervisorFrame::bind(tStatus2& status) {
  if (status.isFatal()) return;
  actAndStep(&tSupervisorFrame::onBind, 3, &tTracker::canTransitionUpTo4, &tTracker::transitionUpTo4, status);
}

void tSupervisorFrame::unbind(tStatus2& status) {
  if (status.isFatal()) return;
  // A committed object keeps its peers: it needs them to stop.
  if (!lacksHardware() && !isCommitted()) onUnbind();
  stepFrom(4, &tTracker::canTransitionDownTo3, &tTracker::transitionDownTo3, status);
}

void tSupervisorFrame::unreserve(tStatus2& status) {
  if (status.isFatal()) return;
  // The hardware object outlives this task: it must not go on running, nor keep its peers even if the unbind was left
  // out.
  restHardware();
  if (!lacksHardware()) onUnbind();
  releaseHardware();
  stepFrom(3, &tTracker::canTransitionDownTo2, &tTracker::transitionDownTo2, status);
}

void tSupervisorFrame::unlink(tStatus2& status) {
  if (status.isFatal()) return;
  onUnlink();
  stepFrom(2, &tTracker::canTransitionDownTo1, &tTracker::transitionDownTo1, status);
}

void tSupervisorFrame::control(u32 code, iControlParameterBlock* in, iControlParameterBlock* out, tStatus2& status) {
  if (status.isFatal()) return;
  const bool isTracked = _traits.steps != tSteps::kUntracked;
  const bool canStart = isTracked && _traits.steps != tSteps::kCommitAndUncommit;
  if (code == kControlCommit && isTracked) {
    actAndStep(&tSupervisorFrame::onCommit, 4, &tTracker::canTransitionUpTo5, &tTracker::transitionUpTo5, status);
  } else if (code == kControlStart && canStart) {
    actAndStep(&tSupervisorFrame::onStart, 5, &tTracker::canTransitionUpTo6, &tTracker::transitionUpTo6, status);
  } else if (code == kControlStop && canStart) {
    actAndStep(&tSupervisorFrame::onStop, 6, &tTracker::canTransitionDownTo5, &tTracker::forceTransitionDownTo5,
               status);
  } else if (code == kControlUncommit && isTracked) {
    actAndStep(&tSupervisorFrame::onUncommit, 5, &tTracker::canTransitionDownTo4,
               _traits.steps == tSteps::kAll ? &tTracker::forceTransitionDownTo4 : &tTracker::transitionDownTo4,
               status);
  } else {
    onCommand(code, in, out, status);
  }
}

void tSupervisorFrame::cleanup(tStatus2& /*status*/) {
  tStatus2 dropped;
  if (_tracker && _tracker->isAtLeast6()) control(kControlStop, nullptr, nullptr, dropped);
  if (isCommitted()) control(kControlUncommit, nullptr, nullptr, dropped.clear());
}

nKTWUL100::iLeafResourcePool* tSupervisorFrame::reserveResource(const nKTWUL100::tGeneralIdentifier& identifier,
                                                                tStatus2& status) {
  tResourcePool* pool = tResourcePool::instance(status);
  if (status.isFatal()) return nullptr;
  nKTWUL100::iLeafResourcePool* leaf = pool->reserveResource(identifier, holder(), status);
  if (status.getCode() == nKTWUL100::kErrorResourceReserved) _origin.raise(status.clear(), kErrorDeviceBusy);
  if (status.isNotFatal()) _reservation = identifier;
  return leaf;
}

void tSupervisorFrame::releaseResource() {
  if (!_reservation) return;
  tStatus2 dropped;
  tResourcePool::instance(dropped)->releaseResource(*_reservation, holder(), dropped);
  _reservation.reset();
}

void tSupervisorFrame::stepToCommitted(tStatus2& status) {
  stepFrom(4, &tTracker::canTransitionUpTo5, &tTracker::transitionUpTo5, status);
}

void tSupervisorFrame::step(tTransition transition, tStatus2& status) {
  if (_traits.steps == tSteps::kUntracked) return;
  if (!_tracker) _tracker = tTracker::create(status);
  if (_tracker) (*_tracker.*transition)(status);
}

void tSupervisorFrame::actAndStep(void (tSupervisorFrame::*action)(tStatus2&), u32 from, tQuery isLegal,
                                  tTransition transition, tStatus2& status) {
  if (!lacksHardware()) {
    (this->*action)(status);
  } else if (!_tracker || (*_tracker.*isLegal)()) {
    // Otherwise the tracker is about to say the same.
    _origin.raise(status, kErrorIllegalTransition);
  }
  stepFrom(from, isLegal, transition, status);
}

void tSupervisorFrame::stepFrom(u32 from, tQuery isLegal, tTransition transition, tStatus2& status) {
  if (_traits.steps == tSteps::kUntracked) return;
  // A new tracker would go from 0 down to 1 as readily as up.
  if (!_tracker) _tracker = tTracker::create(status);
  if (!_tracker) return;
  // The work has been done either way; only the step is refused.
  if (getState() != from && (*_tracker.*isLegal)()) return _origin.raise(status, kErrorIllegalTransition);
  (*_tracker.*transition)(status);
}

void tSupervisorFrame::tOwnHolder::evict() {
  tStatus2 dropped;
  _frame.cleanup(dropped);
  _frame.unbind(dropped.clear());
  _frame.unreserve(dropped.clear());
}

u32 tSupervisorFrame::getState() const {
  if (!_tracker) return 0;
  const iSupervisorStateTracker& tracker = *_tracker;
  return tracker.isAtLeast1() + tracker.isAtLeast2() + tracker.isAtLeast3() + tracker.isAtLeast4() +
         tracker.isAtLeast5() + tracker.isAtLeast6();
}

}  // namespace nKTVIBR100
