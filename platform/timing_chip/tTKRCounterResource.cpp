/*
 * Creates and destroys the pool's counter resources; the chip and the name are checked, but the
 * new object keeps neither.
 */
#include "platform/timing_chip/tTKRCounterResource.h"

namespace nKTTKRR100 {

tTKRCounterResource* tTKRCounterResource::createTKRCounterResource(u32 /*allocationFlags*/, nKTTKR200::tTKR& chip,
                                                                   iTKRCounterDMATap& /*tap*/,
                                                                   nKTTKR200::tInterruptDispatcher& /*dispatcher*/,
                                                                   const std::string& name, tStatus2& status) {
  // A wrong name puts its error into the status first, so the isUsable check below fails and null
  // is returned.
  if (name != kTKRCounter0Name && name != kTKRCounter1Name) status.setCode(kErrorBadArgument);
  return chip.isUsable(&status) ? make<tTKRCounterResource>(&status.code()).release() : nullptr;
}

void tTKRCounterResource::destroyTKRCounterResource(tTKRCounterResource* counter, tStatus2& /*status*/) {
  delete counter;
}

}  // namespace nKTTKRR100
