/*
 * Takes an output generation through commit, start and halt, and works out its position.
 * Programming clears the FIFO, routes the signals and remembers the segment lengths; a start
 * programs the timing, waits for samples, arms the board and then gives the software start. Stops,
 * failed starts and completions all end in halt, which reports the outcome to the coordinator. The
 * state, the position and the armed flag are shared with the event handling, so they are changed
 * under the mutex.
 */
#include "primitives/larx/tAOController.h"

#include "core/controlCodes.h"
#include "core/pollUntil.h"
#include "core/tModuleStatic.h"
#include "platform/config/installation.h"
#include "primitives/larx/tAOEventGenerator.h"
#include "primitives/shared/tControllerSupervisor.h"

namespace nKTVIBR100 {
namespace {

constexpr u16 kFIFOEmptyBit = 1 << 12;  // of the AO status word
constexpr u32 kFIFOPolls = 500;         // a millisecond apart

constexpr u32 kDirectWordBit11 = 1;
constexpr u32 kRegister39Bits14To15 = 2;

class tAOControllerPrimitiveSupervisor final
    : public tControllerSupervisor<tAOControllerPrimitiveSupervisor, tAOControllerPrimitiveSettings, tAOController,
                                   tAOEventGeneratorPrimitiveSupervisor> {
 public:
  static constexpr tSupervisorTraits kTraits = kOutputSupervisorTraits;
  static constexpr i32 kMissingGeneratorCode = kErrorUnexpected;
  static constexpr i32 kUnlinkedCode = kErrorNullPointer;

  void control(u32 code, iControlParameterBlock* in, iControlParameterBlock* out, tStatus2& status) override {
    if (!isBound()) return _origin.raise(status, kErrorNullPointer);
    tControllerSupervisor::control(code, in, out, status);
  }

 private:
  void onBind(tStatus2& status) override {
    if (_generator != nullptr) require(_generator->getEventGenerator(), kErrorNullPointer, status);
    tControllerSupervisor::onBind(status);
  }

  void onCommit(tStatus2& status) override {
    // A peer may have been reserved anew since the bind.
    onBind(status);
    hardware().commit(status);
  }

  void onStop(tStatus2& status) override {
    // The stop runs on a status of its own, because halt writes to the board only while the status
    // it is given is not fatal.
    runAnyway(status, [&](tStatus2& own) { hardware().stop(own); });
  }

  void onCommand(u32 code, iControlParameterBlock* /*in*/, iControlParameterBlock* out, tStatus2& status) override {
    if (code == kAOControllerForcedCommit) return commitForced(status);
    if (code != kAOControllerReadPosition) return _origin.raise(status, kErrorUnexpected);
    if (!require(out, kErrorNullPointer, status)) return;
    // The result of the read is part of the answer, so it is kept apart from the command's status.
    // The caller gets the low word, the high word and the code: position 4294967298 is written as
    // 2 and then 1. A failed read gives position 0 with its error code.
    tStatus2 outcome;
    const u64 position = hardware().getPosition(outcome);
    out->writeU32(static_cast<u32>(position), status);
    out->writeU32(static_cast<u32>(position >> 32), status);
    out->writeU32(static_cast<u32>(outcome.getCode()), status);
  }
};

tRegistered<tAOControllerPrimitiveSupervisor> registration;

}  // namespace

tAOController::tAOController(tTKRHelper& timing, bool isCalibrationValid, tStatus2& status)
    : tController(timing, isCalibrationValid, {kComponentName, "tAOController"}, status) {
  _timing.resetAO(status);
  _timing.initializeAOFields(status);
}

void tAOController::program(tStatus2& status) {
  const auto& wanted = settings();
  // Refused before this method touches the board, so the routing and the remembered segments stay
  // as they were.
  if (wanted.inhibitCommit.get() != 0) return _origin.raise(status, kErrorAOCommitInhibited, 222);
  _timing.pulseWriteStrobe(tTKRHelper::kClearAOFIFOStrobe, status);
  connect(/*wantsCompletion=*/wanted.index25Bit1.get() == 0, status);
  _timing.programAOFieldsLocked({.startTriggerSource = routing.startTrigger.source,
                                 .startTriggerPolarity = routing.startTrigger.polarity,
                                 .aoFieldA = wanted.index30Bit5.get(),
                                 .aoFieldB = wanted.index30Bit6.get(),
                                 .aoFieldC = wanted.index30Bit14.get(),
                                 .index25Bit0 = 1,
                                 .register70Bit11 = 1},
                                status);
  _timing.writeAODirectWordWithGroupLock(routing.updateClock.source, routing.updateClock.polarity, kDirectWordBit11,
                                         status);
  _timing.setAORegister70BitsLocked(wanted.register70Bit3.get(), wanted.register70Bit4.get(),
                                    wanted.register70Bit5.get(), status);
  _timing.setAORegister39BitsLocked(kRegister39Bits14To15, status);
  // A failure returns before the segments are replaced, so the position is still worked out from
  // the lengths of the last commit that got through.
  if (status.isFatal()) return disconnect();

  const std::lock_guard lock(_mutex);
  _segments = {.timingMode = wanted.index25Bit1.get(),
               .firstSegmentSamples = wanted.firstPassLength.get(),
               .segmentSamples = wanted.passLength.get(),
               .segmentCount = wanted.passCount.get()};
  _state = tState::kAtRest;
  _position = 0;
}

void tAOController::start(tStatus2& status) {
  if (status.isFatal()) return;
  // A generation still under way is heard until the arm. If the start fails before it, the halt below ends that
  // generation and tells its writer at once.
  _timing.programAOTimingLocked(_segments, status);
  // Waits without the mutex, so that events and position reads are not held up while the FIFO
  // fills.
  waitForSamples(status);
  {
    const std::lock_guard lock(_mutex);
    _timing.setAORegister9Bits6And8Locked(status, [this] { markArmed(); });
    // Before the start: a short generation may be over by the time that it returns. An underrun before the position
    // is first read leaves it at this run's beginning, not where the last run from this commit was.
    if (status.isNotFatal()) {
      _state = tState::kRunning;
      _isArmed = true;
      _position = 0;
    }
  }
  // Unlike the input, the output gets its software start whatever trigger is routed.
  _timing.writeAODirectWord(tTKRHelper::kSoftwareStart, status);
  if (status.isNotFatal()) return;

  const std::lock_guard lock(_mutex);
  // The start's error goes to halt as the outcome, so the writer learns why the generation ended.
  // The second status is a fresh one: with the failed one halt would skip its register write.
  tStatus2 dropped;
  halt(status, dropped);
}

void tAOController::waitForSamples(tStatus2& status) {
  if (status.isFatal()) return;
  const auto hasSamples = [&] {
    // Starting from 0 means that a read which leaves the word alone counts as samples present and
    // ends the polling.
    u16 word = 0;
    _timing.readAOStatus(word, status);
    return (word & kFIFOEmptyBit) == 0;
  };
  const auto pause = [] { nKTYOP100::tTimerTimeoutSpinPrecise(1, kMilliseconds, nullptr).spinUntilExpired(nullptr); };
  if (!pollUntil(hasSamples, kFIFOPolls, pause, tAtLimit::kLookAndGiveUp)) {
    _origin.raise(status, kErrorAOFIFOStaysEmpty);
  }
}

void tAOController::stop(tStatus2& status) {
  const std::lock_guard lock(_mutex);
  halt(status, status);
}

void tAOController::bringToRest(tStatus2& status) {
  const std::lock_guard lock(_mutex);
  if (_isArmed) halt(status, status);
}

u64 tAOController::getPosition(tStatus2& status) {
  const std::lock_guard lock(_mutex);
  updatePosition(/*isArmed=*/true, status);
  return status.isFatal() ? 0 : _position;
}

void tAOController::endOnError(i32 code, tStatus2& status) {
  if (_coordinator == nullptr) return _origin.raise(status, kErrorUnexpected);
  if (status.isFatal()) return;
  // At rest the counters are no longer read, so the position stays at its last value. The armed
  // flag is left set, so bringToRest will still halt the board.
  _state = tState::kAtRest;
  reportEnd(code, status);
  _timing.pulseWriteStrobe(tTKRHelper::kClearAOFIFOStrobe, status);
}

void tAOController::endOnCompletion(tStatus2& status) {
  if (_coordinator == nullptr) return _origin.raise(status, kErrorUnexpected);
  if (status.isFatal()) return;
  // Set before the halt, so that updatePosition takes both counters as 0 and arrives at the full
  // length instead of reading the chip. The halt then puts the state at rest, which keeps that
  // position.
  _state = tState::kFinished;
  reportEnd(0, status);
  runAnyway(status, [&](tStatus2& own) { halt(own, own); });
}

// The order matters: the position has to be updated while the state still says where it comes
// from, since at rest updatePosition returns at once. The state and the armed flag are reset even
// if the status is fatal.
void tAOController::halt(const tStatus2& outcome, tStatus2& status) {
  endRun();
  if (status.isNotFatal()) _timing.setAORegister9Bit(status);
  updatePosition(/*isArmed=*/false, status);
  // A controller that is released unbound has nobody to tell.
  if (_coordinator != nullptr) _coordinator->reportCompletion(outcome, status);
  _state = tState::kAtRest;
  _isArmed = false;
}

void tAOController::updatePosition(bool isArmed, tStatus2& status) {
  if (_state == tState::kAtRest) return;
  // Both counters count down, and end at 0.
  u32 samplesLeft = 0;
  u32 segmentsLeft = 0;
  if (_state == tState::kRunning) _timing.readWindowPairsLocked(samplesLeft, segmentsLeft, isArmed, status);
  if (status.isFatal()) return;
  // With 3 segments, a first one of 150 samples and later ones of 100, a reading of 1 segment and
  // 40 samples left gives 3 - 1 - 1 = 1 later segment begun, and 1 * 100 + 150 - 40 = 210. With
  // both counters at 0 it is 2 * 100 + 150 = 350. The product is taken in 64 bits, as a long
  // generation would overflow 32.
  const u32 laterSegmentsBegun = _segments.segmentCount - 1 - segmentsLeft;
  _position = u64{laterSegmentsBegun} * _segments.segmentSamples + _segments.firstSegmentSamples - samplesLeft;
}

}  // namespace nKTVIBR100
