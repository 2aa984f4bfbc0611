#pragma once

#include <atomic>

#include "primitives/shared/tController.h"
#include "primitives/tConfiguredBy.h"
#include "settings/tAIControllerPrimitiveSettings.h"

namespace nKTVIBR100 {

// Programs, starts and halts the acquisition timing.
class tAIController final : public tController<tAITransferCompleteObserverSpecification>,
                            public tConfiguredBy<tAIControllerPrimitiveSettings> {
 public:
  // The defaults run the acquisition from the board's own sample clock, on a software start.
  struct tRouting {
    tSignalRoute convertClock{3, 1};
    tSignalRoute startClock{3, 0};
    tSignalRoute stop{31, 1};
    tSignalRoute startTrigger;
    tSignalRoute referenceTrigger;
    tSignalRoute sampleInterval;        // kept, but never programmed
    tSignalRoute secondSampleInterval;  // likewise
    tSignalRoute externalGate;          // only its source is programmed
  };

  tAIController(tTKRHelper& timing, bool isCalibrationValid, tStatus2& status);
  ~tAIController() override { disconnect(); }

  // Sleeps first, until the timers of the settings' composite timer have run out.
  void start(tStatus2& status);
  // Halts the timing, then empties the FIFO even if that failed: a take-down after a failure needs the board idle.
  void stop(tStatus2& status);
  void bringToRest(tStatus2& status);

  // The deferred service must not read the settings, which another thread may be replacing.
  void noteErrorReporting() { _reportsErrors = settings().reportErrors.get() != 0; }

  tRouting routing;

 private:
  void program(tStatus2& status) override;
  void endOnError(i32 code, tStatus2& status) override;
  void endOnCompletion(tStatus2& status) override;
  // These three need the mutex held.
  void halt(tStatus2& status);
  void stopTiming(tStatus2& status) { _timing.setAIRegister8Bit13Locked(status); }
  void pulseStopStrobe(tStatus2& status) { _timing.pulseWriteStrobe1Locked(status); }

  std::atomic<bool> _reportsErrors = true;
  // Set by a start just before its arm, in the same step under the mutex; cleared by a stop, a release or the
  // acquisition's end, but not by an error. Guarded by the mutex.
  bool _isRunning = false;
};

}  // namespace nKTVIBR100
