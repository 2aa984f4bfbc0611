#pragma once

#include "core/common.h"

namespace nKTVIBR100 {

// Observers are called from a deferred service: they may spin, but not sleep.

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

 private:
  Observer* _observer = nullptr;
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
