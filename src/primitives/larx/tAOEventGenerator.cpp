/*
 * Turns bits of the AO status word into notifications, in two stages. The interrupt check reads
 * the word, acknowledges what it found and stores the time at which it was seen; the deferred
 * service takes those times and tells the observers, the underrun before the completion. A stored
 * time of 0 means that nothing is pending.
 */
#include "primitives/larx/tAOEventGenerator.h"

#include "core/tModuleStatic.h"

namespace nKTVIBR100 {
namespace {

// The AO status word.
constexpr u16 kCompletionBit = 1 << 7;
constexpr u16 kUnderrunBit = 1 << 9;

tRegistered<tAOEventGeneratorPrimitiveSupervisor> registration;

}  // namespace

tAOEventGenerator::tAOEventGenerator(tTKRHelper& timing, u32 deviceNumber, tStatus2& status)
    : tInterruptEventGenerator(deviceNumber, {kComponentName, "tAOEventGenerator"}, status), _timing(timing) {}

void tAOEventGenerator::enableEvents(tStatus2& status) {
  if (status.isFatal()) return;
  // Kept for interruptCheck, which would otherwise still report a completion bit that it finds set
  // while it handles an underrun.
  _isCompletionIgnored = settings().disableDoneInterrupt.get() != 0;
  attachInterrupt(status);
  _timing.enableAOInterrupt(tTKRHelper::kAOErrorInterrupt, status);
  if (_isCompletionIgnored) {
    _timing.disableAOInterrupt(tTKRHelper::kAOCompletionInterrupt, status);
  } else {
    _timing.enableAOInterrupt(tTKRHelper::kAOCompletionInterrupt, status);
  }
}

void tAOEventGenerator::disableEvents(tStatus2& status) {
  if (status.isFatal()) return;
  _timing.disableAOInterrupt(tTKRHelper::kAOErrorInterrupt, status);
  _timing.disableAOInterrupt(tTKRHelper::kAOCompletionInterrupt, status);
  detachInterrupt(&status.code());
}

bool tAOEventGenerator::interruptCheck() {
  tStatus2 status;
  const u64 seenAt = tEventClock::now();
  u16 word = 0;
  _timing.readAOStatus(word, status);
  const bool hasRunDry = (word & kUnderrunBit) != 0;
  const bool hasEnded = (word & kCompletionBit) != 0;
  if (hasRunDry) {
    _timing.acknowledgeAOInterruptBit13(status);
    _timing.setAORegister9Bit(status);
    // A FIFO that empties with the last sample has done its job.
    _errorSeenAt = hasEnded ? 0 : seenAt;
  }
  // With no completion to handle, the interrupt counts as this generator's only if there was an
  // underrun.
  if (!hasEnded || _isCompletionIgnored) return hasRunDry;
  _timing.acknowledgeAOInterruptBit13(status);
  _timing.acknowledgeAOInterruptBit8(status);
  _completionSeenAt = seenAt;
  return true;
}

bool tAOEventGenerator::deferredService() {
  tStatus2 status;
  // The exchange reads and clears in one step, so a time stored by a later interrupt is not wiped
  // unseen. Two underruns before this runs give one notification, with the later time.
  const u64 errorSeenAt = _errorSeenAt.exchange(0);
  if (errorSeenAt != 0) notifyError(kErrorOutputUnderrun, errorSeenAt, status);
  const u64 completionSeenAt = _completionSeenAt.exchange(0);
  if (completionSeenAt != 0) notifyCompletion(completionSeenAt, status);
  return errorSeenAt != 0 || completionSeenAt != 0;
}

auto tAOEventGenerator::asCompletion(tObject* specification) const -> tCompletionSpecification* {
  return objectCast<tAOGenerationCompleteObserverSpecification>(specification);
}

}  // namespace nKTVIBR100
