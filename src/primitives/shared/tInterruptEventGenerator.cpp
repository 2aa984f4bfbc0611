#include "primitives/shared/tInterruptEventGenerator.h"

#include <algorithm>

namespace nKTVIBR100 {
namespace {

constexpr i32 kAnyVector = -1;
constexpr u32 kSharedInterrupt = 1;

}  // namespace

tInterruptEventGenerator::tInterruptEventGenerator(u32 deviceNumber, const tOrigin& origin, tStatus2& status)
    : _origin(origin) {
  if (status.isFatal()) return;
  if (deviceNumber != kNoDeviceNumber) _bus.reset(busNewBusObject(deviceNumber, nullptr));
  if (!_bus) _origin.raise(status, kErrorUnexpected);
}

template <class Change>
void tInterruptEventGenerator::changeListOf(tObject* specification, tStatus2& status, Change change) {
  if (status.isFatal()) return;
  const std::lock_guard lock(_observersMutex);
  if (auto* completion = asCompletion(specification)) return change(_completionObservers, completion);
  if (auto* error = objectCast<tErrorObserverSpecification>(specification)) return change(_errorObservers, error);
  _origin.raise(status, kErrorUnexpected);
}

void tInterruptEventGenerator::addObserver(tObject* specification, tStatus2& status) {
  changeListOf(specification, status, [](auto& list, auto* entry) { list.push_back(entry); });
}

void tInterruptEventGenerator::removeObserver(tObject* specification, tStatus2& status) {
  changeListOf(specification, status, [](auto& list, auto* entry) {
    if (const auto found = std::find(list.begin(), list.end(), entry); found != list.end()) list.erase(found);
  });
}

bool tInterruptEventGenerator::hasObservers() {
  const std::lock_guard lock(_observersMutex);
  return !_completionObservers.empty() || !_errorObservers.empty();
}

void tInterruptEventGenerator::attachInterrupt(tStatus2& status) {
  if (status.isFatal() || _attachment != 0) return;
  // An event that the last task never got to hear of is not this one's.
  _errorSeenAt = _completionSeenAt = 0;
  _attachment = _bus->attachInterrupt(kAnyVector, kSharedInterrupt, _check, _service, &status.code());
}

void tInterruptEventGenerator::detachInterrupt(i32* status) {
  if (_attachment != 0) _bus->detachInterrupt(std::exchange(_attachment, 0), status);
}

void tInterruptEventGenerator::notifyError(i32 code, u64 seenAt, tStatus2& status) {
  const std::lock_guard lock(_observersMutex);
  for (auto* specification : _errorObservers) {
    specification->setSeenAt(seenAt);
    if (auto* observer = specification->getObserver()) observer->onError(code, status);
  }
}

void tInterruptEventGenerator::notifyCompletion(u64 seenAt, tStatus2& status) {
  const std::lock_guard lock(_observersMutex);
  for (auto* specification : _completionObservers) {
    specification->setSeenAt(seenAt);
    if (auto* observer = specification->getObserver()) observer->onTransferComplete(status);
  }
}

}  // namespace nKTVIBR100
