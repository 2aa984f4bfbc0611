/*
 * Declares the source of output events and the supervisor that switches it. A commit attaches the
 * interrupt and enables the events, and an uncommit disables them and detaches it. The interrupt
 * check and the deferred service run in between and share the pending times.
 */
#pragma once

#include "primitives/shared/tInterruptEventGenerator.h"
#include "primitives/tConfiguredBy.h"
#include "primitives/tSupervisorOf.h"
#include "settings/tAOEventGeneratorPrimitiveSettings.h"
#include "timing/tTKRHelper.h"

namespace nKTVIBR100 {

// Tells its observers of an output underrun and of the end of a generation.
class tAOEventGenerator final : public tInterruptEventGenerator,
                                public tConfiguredBy<tAOEventGeneratorPrimitiveSettings> {
 public:
  tAOEventGenerator(tTKRHelper& timing, u32 deviceNumber, tStatus2& status);
  // Detaches here too, for a generator that is destroyed without an uncommit; there is no status
  // to report to.
  ~tAOEventGenerator() override { detachInterrupt(nullptr); }

  void enableEvents(tStatus2& status);
  void disableEvents(tStatus2& status);
  // Does nothing unless the interrupt is attached, so it can follow an uncommit.
  void bringToRest(tStatus2& status) {
    if (isAttached()) disableEvents(status);
  }

 private:
  bool interruptCheck() override;
  bool deferredService() override;
  tCompletionSpecification* asCompletion(tObject* specification) const override;

  tTKRHelper& _timing;
};

class tAOEventGeneratorPrimitiveSupervisor final
    : public tSupervisorOf<tAOEventGeneratorPrimitiveSupervisor, tAOEventGeneratorPrimitiveSettings,
                           tAOEventGenerator> {
 public:
  static constexpr tSupervisorTraits kTraits = kOutputSupervisorTraits;

  iEventGenerator* getEventGenerator() const { return getHardware(); }

 private:
  void onCommit(tStatus2& status) override { hardware().enableEvents(status); }
  void onUncommit(tStatus2& status) override { hardware().disableEvents(status); }
};

}  // namespace nKTVIBR100
