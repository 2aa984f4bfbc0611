/*
 * Takes an acquisition from commit to end. A commit subscribes to the event generator and programs
 * the timing from the settings and the routing; a start sleeps on the composite timer, arms the
 * board and, for a software trigger, sets it going. The run ends by a halt, or by an event that
 * the base class hands on with the mutex held. The supervisor below drives all this for its
 * primitive, and its notify can cut the sleep of a start short from another thread.
 */
#include "primitives/shared/tAIController.h"

#include "core/controlCodes.h"
#include "core/tModuleStatic.h"
#include "core/tShareableCompositeTimerRegistrar.h"
#include "primitives/shared/tAIEventGenerator.h"
#include "primitives/shared/tControllerSupervisor.h"

namespace nKTVIBR100 {

tAIController::tAIController(tTKRHelper& timing, bool isCalibrationValid, tStatus2& status)
    : tController(timing, isCalibrationValid, {kComponentName, "tAIController"}, status) {}

void tAIController::program(tStatus2& status) {
  if (settings().inhibitCommit.get() != 0) return _origin.raise(status, kErrorAICommitInhibited);
  // One setting decides both the subscription and the timing mode: 1 makes a finite run whose
  // completion is listened for, 0 a continuous run that hears errors only.
  const bool isFinite = settings().notifyTransferComplete.get() != 0;
  noteErrorReporting();
  connect(isFinite, status);
  // An acquisitionCount of 0 turns the second count off, while 500 turns it on with that value.
  _timing.programAITiming({.isContinuous = !isFinite,
                           .usesSecondCount = settings().acquisitionCount.get() != 0,
                           .secondCount = settings().acquisitionCount.get(),
                           .firstCount = settings().timingParameter.get(),
                           .startTriggerSource = routing.startTrigger.source,
                           .startTriggerPolarity = routing.startTrigger.polarity,
                           .referenceTriggerSource = routing.referenceTrigger.source,
                           .referenceTriggerPolarity = routing.referenceTrigger.polarity,
                           .externalGateSource = routing.externalGate.source,
                           .startClockSource = routing.startClock.source,
                           .startClockPolarity = routing.startClock.polarity,
                           .stopSource = routing.stop.source,
                           .stopPolarity = routing.stop.polarity,
                           .convertClockSource = routing.convertClock.source,
                           .convertClockPolarity = routing.convertClock.polarity},
                          status);
  // A failed commit leaves no subscription behind.
  if (status.isFatal()) disconnect();
}

void tAIController::start(tStatus2& status) {
  if (status.isFatal()) return;
  // A run that is still under way is heard until the arm below: a start that gives up before it, on a timer not found
  // or a sleep that fails, leaves that run's end to reach its reader.
  iCompositeTimerTimeout* timer = tShareableCompositeTimerRegistrar::findTimer(settings().waitTimer.get(), status);
  if (timer == nullptr) return;
  // The mutex is not held during the sleep, so the deferred service can still deliver the end of
  // an earlier run. A fatal status from here keeps _isRunning from being set below.
  timer->sleepUntilExpired(status);
  {
    // Recorded before the software start, so that a take-down stops a board that acquires by then.
    const std::lock_guard lock(_mutex);
    if (status.isNotFatal()) _isRunning = true;
    // The arm and the new run's first tick belong together. If the event clock stands at 7,
    // markArmed moves it to 8: an event stamped 7 is then ignored as an earlier run's, and one
    // stamped 8 is heard.
    _timing.writeAIRegister8BitsLocked({.arm = true, .bit8 = true}, status, [this] { markArmed(); });
  }
  // Comes after the arm. With any other source this write is left out.
  if (routing.startTrigger.source == tTKRHelper::kSoftwareStart) _timing.writeAIDirectWordLocked(status);
}

void tAIController::stop(tStatus2& status) {
  const std::lock_guard lock(_mutex);
  halt(status);
}

void tAIController::bringToRest(tStatus2& status) {
  const std::lock_guard lock(_mutex);
  // After an error the flag is still set, so the halt is still made; after a stop or a completion
  // it is clear, and the board is left alone.
  if (_isRunning) halt(status);
}

void tAIController::halt(tStatus2& status) {
  // Comes first, so that events still on their way are not heard once the halt has begun.
  endRun();
  runAnyway(status, [&](tStatus2& own) { stopTiming(own); });
  runAnyway(status, [&](tStatus2& own) { pulseStopStrobe(own); });
  _isRunning = false;
}

void tAIController::endOnError(i32 code, tStatus2& status) {
  if (_coordinator == nullptr) return _origin.raise(status, kErrorNullPointer);
  if (status.isFatal() || !_reportsErrors) return;
  // The run is not closed here. For an input overrun, the generator's interrupt check has already
  // set the register bit that stopTiming sets.
  reportEnd(code, status);
  pulseStopStrobe(status);
}

void tAIController::endOnCompletion(tStatus2& status) {
  if (_coordinator == nullptr) return _origin.raise(status, kErrorNullPointer);
  if (status.isFatal()) return;
  // Closed before the report, so that no further event of this run is heard.
  endRun();
  reportEnd(0, status);
  stopTiming(status);
  pulseStopStrobe(status);
  _isRunning = false;
}

namespace {

class tAIControllerPrimitiveSupervisor final
    : public tControllerSupervisor<tAIControllerPrimitiveSupervisor, tAIControllerPrimitiveSettings, tAIController,
                                   tAIEventGeneratorPrimitiveSupervisor> {
 public:
  static constexpr i32 kMissingGeneratorCode = nKTKLM100::kErrorBadCast;
  static constexpr i32 kUnlinkedCode = kErrorIllegalTransition;

  void updateSettings(const iPrimitiveSettings& incoming, tStatus2& status) override {
    if (status.isFatal()) return;
    // Keeps notify, which looks the timer up from the settings, from reading them while they are
    // replaced.
    const std::lock_guard lock(_settingsMutex);
    tControllerSupervisor::updateSettings(incoming, status);
    // Renews the controller's copy, so that a changed reportErrors counts without another commit.
    if (getHardware() != nullptr) hardware().noteErrorReporting();
    require(findWaitTimer(status), kErrorUnexpected, status);
  }

  // Ends the sleep of a start. The timer is looked up anew, because its device may have gone since the settings came.
  void notify(u32 /*value*/) override {
    const std::lock_guard lock(_settingsMutex);
    // A failed lookup is dropped, since without a timer there is no sleep to end.
    tStatus2 dropped;
    if (iCompositeTimerTimeout* timer = findWaitTimer(dropped)) timer->abortSleep();
  }

 private:
  iCompositeTimerTimeout* findWaitTimer(tStatus2& status) const {
    return tShareableCompositeTimerRegistrar::findTimer(settings().waitTimer.get(), status);
  }

  void onCommit(tStatus2& status) override {
    // The commit subscribes through the event generator, so an unbound controller is refused
    // before it gets there.
    if (!hardware().isBound()) return _origin.raise(status, kErrorIllegalTransition);
    hardware().commit(status);
  }

  void onStop(tStatus2& status) override { hardware().stop(status); }

  void onCommand(u32 code, iControlParameterBlock* /*in*/, iControlParameterBlock* /*out*/, tStatus2& status) override {
    if (code != kAIControllerForcedCommit) return _origin.raise(status, kErrorUnexpected);
    // Goes through forceCommit, which leaves out the calibration check of an ordinary commit.
    commitForced(status);
  }

  // Only notify comes from another thread.
  std::mutex _settingsMutex;
};

tRegistered<tAIControllerPrimitiveSupervisor> registration;

}  // namespace
}  // namespace nKTVIBR100
