#pragma once

#include <atomic>
#include <mutex>

#include "core/iEventGenerator.h"
#include "platform/dma/iDMATransferCoordinator.h"
#include "primitives/shared/observerSpecifications.h"
#include "timing/tTKRHelper.h"

namespace nKTVIBR100 {

// Where one of the timing controller's inputs comes from. Routes set it, and the controller's commit programs it.
struct tSignalRoute {
  u32 source = 0;
  u32 polarity = 0;
};

// What the AI and the AO controller share: they refuse to run on a bad calibration, listen to their event generator,
// and tell the DMA transfer coordinator how a transfer ended.
template <class CompletionSpecification>
class tController : public iErrorObserver, public iTransferCompleteObserver {
 public:
  void setEventGenerator(iEventGenerator* generator, tStatus2& status) {
    if (generator == nullptr) _origin.raise(status, kErrorUnexpected);
    if (status.isFatal() || generator == _eventGenerator) return;
    disconnect();
    _eventGenerator = generator;
  }
  void setDMATransferCoordinator(nKTJOX100::iDMATransferCoordinator* coordinator, const tStatus2& status) {
    const std::lock_guard lock(_mutex);
    if (status.isNotFatal() && coordinator != _coordinator) _coordinator = coordinator;
  }
  // Forgets the coordinator too, once no callback can come any more.
  void clearEventGenerator() {
    disconnect();
    _eventGenerator = nullptr;
    const std::lock_guard lock(_mutex);
    _coordinator = nullptr;
  }
  bool isBound() const {
    const std::lock_guard lock(_mutex);
    return _eventGenerator != nullptr && _coordinator != nullptr;
  }

  // Both need the controller bound. The second is for a calibration, which must be able to mend a bad EEPROM.
  void commit(tStatus2& status) {
    if (!_isCalibrationValid) _origin.raise(status, kErrorEEPROMInvalid);
    forceCommit(status);
  }
  void forceCommit(tStatus2& status) {
    if (status.isNotFatal()) program(status);
  }
  void uncommit(const tStatus2& status) {
    if (status.isNotFatal()) disconnect();
  }

  // The event generator calls these from its deferred service. An event that the interrupt check saw before this
  // controller's latest run began is that of an earlier run, and is not heard.
  void onError(i32 code, tStatus2& status) final {
    const std::lock_guard lock(_mutex);
    if (isOfThisRun(_errorSpecification)) endOnError(code, status);
  }
  void onTransferComplete(tStatus2& status) final {
    const std::lock_guard lock(_mutex);
    if (isOfThisRun(_completionSpecification)) endOnCompletion(status);
  }

 protected:
  tController(tTKRHelper& timing, bool isCalibrationValid, const tOrigin& origin, const tStatus2& status)
      : _timing(timing), _origin(origin), _isCalibrationValid(isCalibrationValid) {
    _errorSpecification.setObserver(this, status);
    _completionSpecification.setObserver(this, status);
  }

  // Replaces the subscriptions of an earlier commit.
  void connect(bool wantsCompletion, tStatus2& status) {
    disconnect();
    _eventGenerator->addObserver(&_errorSpecification, status);
    if (wantsCompletion) _eventGenerator->addObserver(&_completionSpecification, status);
  }
  void disconnect() {
    if (_eventGenerator == nullptr) return;
    tStatus2 dropped;
    _eventGenerator->removeObserver(&_errorSpecification, dropped);
    _eventGenerator->removeObserver(&_completionSpecification, dropped);
  }

  // A run's events are those that the interrupt check sees from its arm, which also clears what an earlier run left in
  // the status word, to its stop. So a start hands markArmed to the locked step that arms the board, and a halt calls
  // endRun. Outside a run no event is heard: one that an earlier run left behind may come while the caller starts the
  // next, and would end that. A run still under way when a start comes is heard until that step, and a start ends it
  // nowhere earlier, so that one that gives up before it arms the board leaves the run and its end to its reader as
  // they were (unless it halts the board on its way out, as the AO start does).
  void markArmed() { _runBegan = tEventClock::tick(); }
  void endRun() { _runBegan = kNever; }

  // A code of 0 reports success. Needs the mutex held.
  void reportEnd(i32 code, tStatus2& status) {
    tStatus2 outcome;
    _origin.raise(outcome, code);
    _coordinator->reportCompletion(outcome, status);
  }

  tTKRHelper& _timing;
  const tOrigin _origin;
  // Guards the coordinator, and what a derived controller says it guards, against the deferred service, which holds it
  // while it handles an event. It is never held during a wait on the clock, in which the service may run.
  mutable std::mutex _mutex;
  nKTJOX100::iDMATransferCoordinator* _coordinator = nullptr;

 private:
  static constexpr u64 kNever = ~u64{0};

  // The commit itself.
  virtual void program(tStatus2& status) = 0;
  // An event of this run, with the mutex held.
  virtual void endOnError(i32 code, tStatus2& status) = 0;
  virtual void endOnCompletion(tStatus2& status) = 0;

  template <class Specification>
  bool isOfThisRun(const Specification& specification) const {
    return specification.getSeenAt() >= _runBegan;
  }

  // As the EEPROM was when the hardware was created.
  const bool _isCalibrationValid;
  iEventGenerator* _eventGenerator = nullptr;
  tErrorObserverSpecification _errorSpecification;
  CompletionSpecification _completionSpecification;
  // By the event clock; an event seen earlier belongs to an earlier run.
  std::atomic<u64> _runBegan = kNever;
};

}  // namespace nKTVIBR100
