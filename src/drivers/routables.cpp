/*
 * Holds back route changes until they are committed. The routing library sets attributes by
 * identifier, which changes a cached copy of the matching route, and commit copies the changed
 * routes into the controller. The constructor at the end ties the identifiers to the controller's
 * signals.
 */
#include "drivers/routables.h"

namespace nKTVIBR100 {

void tRoutableAttributeCache::addSlot(tSignalRoute& route, u32 sourceIdentifier,
                                      std::optional<u32> polarityIdentifier) {
  // Keeps a pointer to the route, so the controller must outlive the cache.
  _slots.push_back({&route, sourceIdentifier, polarityIdentifier, route, false});
}

void tRoutableAttributeCache::setAttribute(u32 identifier, u32 value, tStatus2& status) {
  if (status.isFatal()) return;
  for (tSlot& slot : _slots) {
    // An empty polarity identifier equals no number, so such a slot answers to its source alone.
    // An identifier that no slot knows is ignored without an error.
    if (identifier != slot.sourceIdentifier && identifier != slot.polarityIdentifier) continue;
    (identifier == slot.sourceIdentifier ? slot.cached.source : slot.cached.polarity) = value;
    slot.isDirty = true;
  }
}

void tRoutableAttributeCache::commit(tStatus2& status) {
  if (status.isFatal()) return;
  for (tSlot& slot : _slots) {
    // Clears the mark while testing it, so a second commit without new attributes writes nothing.
    if (std::exchange(slot.isDirty, false)) *slot.route = slot.cached;
  }
}

tRoutableAttributeCacheA::tRoutableAttributeCacheA(tAIController& controller) {
  tAIController::tRouting& routing = controller.routing;
  addSlot(routing.convertClock, 0x40000006, 0x30000006);
  addSlot(routing.startClock, 0x0800000A, 0x4000000A);
  addSlot(routing.stop, 0x2000000A, 0x3800000A);
  addSlot(routing.startTrigger, 0x0800000B, 0x4000000B);
  addSlot(routing.referenceTrigger, 0x2000000B, 0x3800000B);
  addSlot(routing.sampleInterval, 0x38000006, 0x28000006);
  addSlot(routing.secondSampleInterval, 0x38000009, std::nullopt);
  addSlot(routing.externalGate, 0x08000009, 0x10000009);
}

}  // namespace nKTVIBR100
