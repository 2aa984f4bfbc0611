#pragma once

#include <atomic>
#include <mutex>
#include <vector>

#include "core/iEventGenerator.h"
#include "platform/os/iBus.h"
#include "primitives/shared/observerSpecifications.h"

namespace nKTVIBR100 {

// What the AI and the AO event generator share: the two halves of the interrupt, the flags that carry an event from
// the one to the other, and the observers.
class tInterruptEventGenerator : public iEventGenerator {
 public:
  void addObserver(tObject* specification, tStatus2& status) final;
  // Once this returns, the observer is not being called and will not be again.
  void removeObserver(tObject* specification, tStatus2& status) final;
  // Whether either list holds anything: once its task has uncommitted, nobody should.
  bool hasObservers();

 protected:
  using tCompletionSpecification = tObserverCarrier<iTransferCompleteObserver>;

  tInterruptEventGenerator(u32 deviceNumber, const tOrigin& origin, tStatus2& status);

  // Neither minds being repeated. The most-derived destructor must detach, before the callbacks lose their object.
  void attachInterrupt(tStatus2& status);
  void detachInterrupt(i32* status);
  bool isAttached() const { return _attachment != 0; }

  // The observers learn when the event was seen, so that a controller can tell whether it belongs to its run.
  void notifyError(i32 code, u64 seenAt, tStatus2& status);
  void notifyCompletion(u64 seenAt, tStatus2& status);

  // What the check found for the service: when it saw the event, by tEventClock, or 0 for none. The check reads the
  // clock under the bus lock, before the status word, so a run that begins in a locked step of its own falls wholly
  // before or after it.
  std::atomic<u64> _errorSeenAt = 0;
  std::atomic<u64> _completionSeenAt = 0;
  std::atomic<bool> _isCompletionIgnored = false;

 private:
  // Both answer whether there was anything to do.
  virtual bool interruptCheck() = 0;
  virtual bool deferredService() = 0;
  // Null unless the specification is for this generator's kind of completion.
  virtual tCompletionSpecification* asCompletion(tObject* specification) const = 0;

  template <class Change>
  void changeListOf(tObject* specification, tStatus2& status, Change change);

  class tCallback final : public iInterruptCallback {
   public:
    using tHalf = bool (tInterruptEventGenerator::*)();
    tCallback(tInterruptEventGenerator& generator, tHalf half) : _generator(generator), _half(half) {}
    u32 handler() override { return (_generator.*_half)() ? 1 : 0; }

   private:
    tInterruptEventGenerator& _generator;
    tHalf _half;
  };

  const tOrigin _origin;
  tCallback _check{*this, &tInterruptEventGenerator::interruptCheck};
  tCallback _service{*this, &tInterruptEventGenerator::deferredService};
  tOwnedBus _bus;
  u32 _attachment = 0;

  // Held while the observers are called.
  std::mutex _observersMutex;
  std::vector<tCompletionSpecification*> _completionObservers;
  std::vector<tErrorObserverSpecification*> _errorObservers;
};

}  // namespace nKTVIBR100
