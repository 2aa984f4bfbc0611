#pragma once

#include <atomic>

#include "core/common.h"

namespace nKTVIBR100 {

// Observers are called from a deferred service, which holds the event generator's observer list: they may spin, but not
// sleep. Nor do they uncommit, release or restart a task, or call anything that takes the device's lock. The disconnect
// of an uncommit or a release waits for the observer list; and a service on the host's serving thread whose observer
// restarted a task would hold the clock's client lock and ask for the device's lock, which a caller on another thread
// holds while it waits on the clock inside a framework call, and so waits for the client lock: neither would go on. The
// late-event tests restart from inside the service only because there it runs on the caller's own thread.

// Puts the events that interrupt checks see and the runs that controllers begin in one order, so that a controller can
// tell an event of its run from one that an earlier run left behind. Only the order matters, so the whole module
// shares one count; it starts at 1, and a tick answers the count after it.
class tEventClock {
 public:
  static u64 now() { return _count.load(); }
  static u64 tick() { return ++_count; }

 private:
  static inline std::atomic<u64> _count = 1;
};

class iErrorObserver {
 public:
  virtual ~iErrorObserver() = default;
  virtual void onError(i32 code, tStatus2& status) = 0;
};

class iTransferCompleteObserver {
 public:
  virtual ~iTransferCompleteObserver() = default;
  virtual void onTransferComplete(tStatus2& status) = 0;
};

class iOverloadObserver;

// What goes into an event generator's lists. There is one subclass for each event, and it carries whom to call.
class tObserverSpecification : public tBrokerClass<tObserverSpecification> {
 public:
  static constexpr const char* kClassName = "nKTVIBR100::tObserverSpecification";
};

template <class Observer>
class tObserverCarrier {
 public:
  void setObserver(Observer* observer, const tStatus2& status) {
    if (status.isNotFatal()) _observer = observer;
  }
  Observer* getObserver() const { return _observer; }

  // When the interrupt check saw the event that the observer is being told of, by the event clock. The generator sets
  // it just before the call, on the thread that makes it, so the observer may read it there without a lock. A
  // specification belongs to one generator's lists at a time.
  void setSeenAt(u64 time) { _seenAt = time; }
  u64 getSeenAt() const { return _seenAt; }

 private:
  Observer* _observer = nullptr;
  u64 _seenAt = 0;
};

template <class Self, class Observer>
class tObserverSpecificationOf : public tBrokerClass<Self, tObserverSpecification>,
                                 public tObserverCarrier<Observer> {};

struct tErrorObserverSpecification final : tObserverSpecificationOf<tErrorObserverSpecification, iErrorObserver> {
  static constexpr const char* kClassName = "nKTVIBR100::tErrorObserverSpecification";
};

struct tAITransferCompleteObserverSpecification final
    : tObserverSpecificationOf<tAITransferCompleteObserverSpecification, iTransferCompleteObserver> {
  static constexpr const char* kClassName = "nKTVIBR100::tAITransferCompleteObserverSpecification";
};

struct tAOGenerationCompleteObserverSpecification final
    : tObserverSpecificationOf<tAOGenerationCompleteObserverSpecification, iTransferCompleteObserver> {
  static constexpr const char* kClassName = "nKTVIBR100::tAOGenerationCompleteObserverSpecification";
};

// No event generator of these boards accepts it: overloads are polled.
struct tAIOverloadObserverSpecification final
    : tObserverSpecificationOf<tAIOverloadObserverSpecification, iOverloadObserver> {
  static constexpr const char* kClassName = "nKTVIBR100::tAIOverloadObserverSpecification";
};

}  // namespace nKTVIBR100
