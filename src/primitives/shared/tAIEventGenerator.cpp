/*
 * Turns the AI interrupts into calls on observers, in two stages. The interrupt check reads the
 * status word, acknowledges what it finds and stamps it by the event clock; the deferred service
 * takes the stamps, waits for the last samples if the acquisition has ended, and notifies.
 */
#include "primitives/shared/tAIEventGenerator.h"

#include "core/pollUntil.h"
#include "core/tModuleStatic.h"
#include "core/timers.h"

namespace nKTVIBR100 {
namespace {

// The AI status word.
constexpr u16 kCompletionBit = 1 << 6;
constexpr u16 kErrorBits = 1 << 10 | 1 << 11;
constexpr u16 kFinishedBit = 1 << 12;

// 100 polls, 10 microseconds apart, bound the wait for the finished bit at about 1 millisecond.
constexpr u32 kFinishPolls = 100;
constexpr u32 kFinishPollMicroseconds = 10;

tRegistered<tAIEventGeneratorPrimitiveSupervisor> registration;

}  // namespace

tAIEventGenerator::tAIEventGenerator(tTKRHelper& timing, u32 deviceNumber, tStatus2& status)
    : tInterruptEventGenerator(deviceNumber, {kComponentName, "tAIEventGenerator"}, status), _timing(timing) {}

void tAIEventGenerator::arm(tStatus2& status) {
  if (status.isFatal()) return;
  // Before the interrupt can come.
  _isCompletionIgnored = settings().disableDoneInterrupt.get() != 0;
  _completionDelay = settings().completionDelay.get();

  attachInterrupt(status);
  _timing.enableAIInterrupt(tTKRHelper::kAIErrorInterrupt, status);
  if (_isCompletionIgnored) {
    _timing.disableAIInterrupt(tTKRHelper::kAICompletionInterrupt, status);
  } else {
    _timing.enableAIInterrupt(tTKRHelper::kAICompletionInterrupt, status);
  }
}

void tAIEventGenerator::disarm(tStatus2& status) {
  if (status.isFatal()) return;
  _timing.disableAIInterrupt(tTKRHelper::kAIErrorInterrupt, status);
  _timing.disableAIInterrupt(tTKRHelper::kAICompletionInterrupt, status);
  detachInterrupt(&status.code());
}

bool tAIEventGenerator::interruptCheck() {
  tStatus2 status;
  // Read before the status word: if a start arms the board in between, its run gets a later tick,
  // and an event left by the run before is not taken for its own.
  const u64 seenAt = tEventClock::now();
  const u16 word = readStatus(status);
  const bool hasFailed = (word & kErrorBits) != 0;
  // The flag is tested here too, because an error interrupt may find the completion bit set.
  const bool hasCompleted = (word & kCompletionBit) != 0 && !_isCompletionIgnored;
  if (hasFailed) {
    _timing.acknowledgeAIInterruptBit13(status);
    _timing.setAIRegister8Bit13(status);
    _errorSeenAt = seenAt;
  }
  if (hasCompleted) {
    _timing.acknowledgeAIInterruptBit8(status);
    _completionSeenAt = seenAt;
  }
  return hasFailed || hasCompleted;
}

bool tAIEventGenerator::deferredService() {
  tStatus2 status;
  // The exchange takes the stamp and clears it in one step, so an event is told once. As the event
  // clock starts at 1, 0 can stand for no event.
  const u64 errorSeenAt = _errorSeenAt.exchange(0);
  if (errorSeenAt != 0) notifyError(kErrorInputOverrun, errorSeenAt, status);
  const u64 completionSeenAt = _completionSeenAt.exchange(0);
  if (completionSeenAt == 0) return errorSeenAt != 0;

  // The interrupt comes with the last scan's clock, while its samples are still on their way.
  spinFor(_completionDelay, kMicroseconds);
  if (pollUntil([&] { return (readStatus(status) & kFinishedBit) != 0; }, kFinishPolls,
                [] { spinFor(kFinishPollMicroseconds, kMicroseconds); })) {
    notifyCompletion(completionSeenAt, status);
  } else {
    notifyError(kErrorCompletionLost, completionSeenAt, status);
  }
  return true;
}

auto tAIEventGenerator::asCompletion(tObject* specification) const -> tCompletionSpecification* {
  return objectCast<tAITransferCompleteObserverSpecification>(specification);
}

u16 tAIEventGenerator::readStatus(tStatus2& status) {
  u16 word = 0;
  _timing.readAIStatus(word, status);
  return word;
}

}  // namespace nKTVIBR100
