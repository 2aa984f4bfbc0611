/*
 * Declares the generator that reports AI events, and the supervisor that arms it on commit and
 * disarms it on uncommit. Arming also attaches the interrupt, whose check and deferred service are
 * the private overrides here.
 */
#pragma once

#include "primitives/shared/tInterruptEventGenerator.h"
#include "primitives/tConfiguredBy.h"
#include "primitives/tSupervisorOf.h"
#include "settings/tAIEventGeneratorPrimitiveSettings.h"
#include "timing/tTKRHelper.h"

namespace nKTVIBR100 {

// Tells its observers of an input overrun and of the end of an acquisition.
class tAIEventGenerator final : public tInterruptEventGenerator,
                                public tConfiguredBy<tAIEventGeneratorPrimitiveSettings> {
 public:
  tAIEventGenerator(tTKRHelper& timing, u32 deviceNumber, tStatus2& status);
  // Detached here because the overrides that serve the interrupt use this class's members.
  ~tAIEventGenerator() override { detachInterrupt(nullptr); }

  void arm(tStatus2& status);
  void disarm(tStatus2& status);
  void bringToRest(tStatus2& status) {
    if (isAttached()) disarm(status);
  }

 private:
  bool interruptCheck() override;
  bool deferredService() override;
  tCompletionSpecification* asCompletion(tObject* specification) const override;

  u16 readStatus(tStatus2& status);

  tTKRHelper& _timing;
  // Copied by arm, so that the deferred service need not read the settings.
  std::atomic<u32> _completionDelay = 0;  // microseconds
};

class tAIEventGeneratorPrimitiveSupervisor final
    : public tSupervisorOf<tAIEventGeneratorPrimitiveSupervisor, tAIEventGeneratorPrimitiveSettings,
                           tAIEventGenerator> {
 public:
  // Null while there is no hardware, which a controller's bind answers with kErrorUnexpected.
  iEventGenerator* getEventGenerator() const { return getHardware(); }

 private:
  void onCommit(tStatus2& status) override { hardware().arm(status); }
  void onUncommit(tStatus2& status) override { hardware().disarm(status); }
};

}  // namespace nKTVIBR100
