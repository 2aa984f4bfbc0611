/*
 * Keeps a runtime, its change list and its primitive ids together, so that they come and go as
 * one. Ids are recorded as they are drawn, and destroy gives them back after unlinking but before
 * the runtime goes, because they are released through it.
 */
#include "calibration/tPrivateRuntime.h"

namespace nKTVIBR100 {

using nKTWUL100::tRuntimeSpecificationChangeListFactory;
using nKTWUL110::tRuntimeFactory;

tPrivateRuntime::~tPrivateRuntime() {
  tStatus2 dropped;
  destroy(dropped);
}

// Call it only when there is no runtime: the assignments below would replace an existing one
// without unlinking it or releasing its ids.
void tPrivateRuntime::create(const std::string& hostName, tStatus2& status) {
  if (status.isFatal()) return;
  _runtime = tRuntimeFactory::createRuntime(hostName, status);
  _changeList = tRuntimeSpecificationChangeListFactory::createChangeList(status);
  if (status.isFatal()) destroy(status);
}

void tPrivateRuntime::destroy(tStatus2& status) {
  if (!_runtime) return;
  using nKTWUL110::kRuntimeEvicted;
  using nKTWUL110::kRuntimeLinked;
  using nKTWUL110::kRuntimeReserved;
  // A reserved, linked or evicted runtime is unlinked first; in any other state it is destroyed as it stands.
  const auto state = _runtime->getState(status);
  // The state is read once, so a reserved runtime passes through both steps, unreserve and then
  // unlink.
  if (state == kRuntimeReserved) runAnyway(status, [&](tStatus2& own) { _runtime->unreserve(own); });
  if (state == kRuntimeReserved || state == kRuntimeLinked || state == kRuntimeEvicted) {
    runAnyway(status, [&](tStatus2& own) { _runtime->unlink(own); });
  }
  // The exchange empties the member, so a later create starts without old ids.
  for (const u32 id : std::exchange(_primitiveIDs, {})) {
    runAnyway(status, [&](tStatus2& own) { _runtime->releasePrimitiveID(id, own); });
  }
  runAnyway(status, [&](tStatus2& own) { tRuntimeFactory::destroyRuntime(_runtime, own); });
  runAnyway(status,
            [&](tStatus2& own) { tRuntimeSpecificationChangeListFactory::destroyChangeList(_changeList, own); });
}

u32 tPrivateRuntime::newPrimitiveID(tStatus2& status) {
  const u32 id = _runtime->newPrimitiveID(status);
  if (id != nKTWUL100::kNoPrimitiveID) _primitiveIDs.push_back(id);
  return id;
}

void tPrivateRuntime::applyChanges(tStatus2& status) {
  _runtime->applyChangeList(*_changeList, status);
  // Cleared after a failure too, or the refused changes would go out again with the next ones.
  _changeList->clear(status);
}

}  // namespace nKTVIBR100
