#pragma once

#include "primitives/shared/tController.h"
#include "primitives/tConfiguredBy.h"
#include "settings/tAOControllerPrimitiveSettings.h"

namespace nKTVIBR100 {

// Programs, starts and halts the generation timing, and knows how far the generation has come.
class tAOController final : public tController<tAOGenerationCompleteObserverSpecification>,
                            public tConfiguredBy<tAOControllerPrimitiveSettings> {
 public:
  // The defaults run the generation from the board's own update clock, on a software start.
  struct tRouting {
    tSignalRoute updateClock{6, 0};
    tSignalRoute startTrigger;
  };

  tAOController(tTKRHelper& timing, bool isCalibrationValid, tStatus2& status);
  ~tAOController() override { disconnect(); }

  // Both need the controller bound. A start waits up to half a second for the first samples to reach the FIFO.
  void start(tStatus2& status);
  void stop(tStatus2& status);
  // Stops the board if it was started and not stopped since, whatever a later commit or an error event has made of
  // the position's state.
  void bringToRest(tStatus2& status);
  // In updates since the start. It is kept after a stop, until the next commit or a start that arms the board; after
  // an underrun it is where it was last read in that run, or 0 if it was not read.
  u64 getPosition(tStatus2& status);

  tRouting routing;

 private:
  // Where the position comes from: what was last known, the chip's counters, or the length of the whole generation.
  enum class tState { kAtRest, kRunning, kFinished };

  void program(tStatus2& status) override;
  void endOnError(i32 code, tStatus2& status) override;
  void endOnCompletion(tStatus2& status) override;
  void waitForSamples(tStatus2& status);
  // These two need the mutex held.
  void halt(const tStatus2& outcome, tStatus2& status);
  void updatePosition(bool isArmed, tStatus2& status);

  // The rest is guarded by the controller's _mutex, which the deferred service holds while it handles an event.
  tTKRHelper::tAOTiming _segments;  // as committed
  tState _state = tState::kAtRest;
  u64 _position = 0;
  // What the board was told: from a start that got through to the next halt.
  bool _isArmed = false;
};

}  // namespace nKTVIBR100
