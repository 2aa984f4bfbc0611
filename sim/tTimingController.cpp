/*
 * Simulates the timing side of a board: register accesses on one side, an acquisition and a
 * generation on the other. A select port and a data port reach the windows, and a few offsets are
 * direct. Each written word is latched under its index first; commands then act on the run objects
 * and read their counts and modes from the latched words. Set-up words must therefore be written
 * before the command that uses them. The owner moves time on through runUntil, and the events that
 * the runs collect feed the status words and the interrupt.
 */
#include "sim/tTimingController.h"

#include <algorithm>

#include "sim/bits.h"

namespace nSim {
namespace {

enum tOffset : u32 { kWindowSelect = 0, kWindowData = 2, kAIStatus = 4, kAOStatus = 6 };

// The timing-chip library keeps its own registers at this window plus their index.
constexpr u32 kFirstLibraryWindow = 128;
constexpr u32 kLibraryWindowCount = 88;

enum tWindow : u32 {
  kAICommand = 8,
  kAOCommand = 9,
  kAIMode = 12,
  kAIScanCount = 18,  // Reading these two pairs gives the output counters.
  kAOSegmentsLeft = 18,
  kAOUpdatesLeft = 20,
  kAOSegmentCount = 44,
  kAOSegmentLength = 48,
  kChipCommand = 72,
  kAIInterruptEnable = 73,
  kAOInterruptEnable = 75,
  kEmptyAIFIFO = 83,
  kEmptyAOFIFO = 84,
  kAOMode = kFirstLibraryWindow + 25,
};
// Must stay in ascending order, since isWindow does a binary search.
constexpr u32 kOwnWindows[] = {8,  9,  10, 11, 12, 13, 18, 19, 20, 21, 39, 44, 45, 48, 49,
                               59, 62, 63, 70, 72, 73, 75, 77, 78, 82, 83, 84, 85, 87};

// The two sides use the same bits for the same things.
constexpr u32 kStart = bit(0);
constexpr u32 kContinuous = bit(1);
constexpr u32 kLoadCount = bit(5);
constexpr u32 kArm = bit(6);
constexpr u32 kHalt = bit(13);
constexpr u32 kEnableCompletion = bit(0);
constexpr u32 kEnableError = bit(5);
constexpr u32 kAcknowledgeCompletion = bit(8);
constexpr u32 kAcknowledgeError = bit(13);

constexpr u32 kLoadFirstSegment = bit(7);
constexpr u32 kHoldCounters = bit(10) | bit(12);
constexpr u32 kResetAI = bit(0);
constexpr u32 kResetAO = bit(1);

bool isWindow(u32 window) {
  // Accepts 128 to 215. Smaller windows wrap to huge numbers in the unsigned subtraction and are
  // left to the list.
  return window - kFirstLibraryWindow < kLibraryWindowCount ||
         std::binary_search(std::begin(kOwnWindows), std::end(kOwnWindows), window);
}

struct tEventBits {
  u32 completion;
  u32 error;

  // Turns a register word into status bits: an enable word of 0x21 selects completion and error,
  // 0x01 completion alone.
  u32 enabledBy(u32 word) const { return pick(word & kEnableCompletion, word & kEnableError); }
  u32 acknowledgedBy(u32 word) const { return pick(word & kAcknowledgeCompletion, word & kAcknowledgeError); }
  u32 pick(u32 withCompletion, u32 withError) const {
    return (withCompletion != 0 ? completion : 0) | (withError != 0 ? error : 0);
  }
};
constexpr tEventBits kAIEvents{tAcquisition::kStatusComplete, tAcquisition::kStatusErrors};
constexpr tEventBits kAOEvents{tGeneration::kStatusComplete, tGeneration::kStatusUnderrun};

// Latched words stay, so the set-up survives a reset through kChipCommand; only reset() forgets
// it.
void resetSide(tRun& run) {
  run.halt();
  run.emptyFIFO();
  run.events = 0;
}

}  // namespace

bool tTimingController::perform(tAccess& access) {
  if (access.width != 16 || access.offset % 2 != 0) return false;
  if (access.offset == kWindowSelect) {
    if (access.isWrite) _window = access.value;
    return access.isWrite;
  }
  access.target = tAccess::kTimingRegister;
  // Windows and direct offsets share one index space, which serves write() both for its switch and
  // as the key of the latched words.
  access.index = access.offset == kWindowData ? _window : kDirectWordBase + access.offset;
  if (access.offset == kWindowData && !isWindow(_window)) return false;
  if (!access.isWrite) return read(access);
  write(access.index, access.value, access.time);
  return true;
}

u32 tTimingController::getLatched(u32 window) const {
  const auto found = _latched.find(window);
  // A word that was never written counts as 0, so after a reset no interrupt is enabled and no
  // mode is continuous.
  return found != _latched.end() ? found->second : 0;
}

void tTimingController::runUntil(u64 now) {
  // An input that follows a running output must see every step of it.
  while (acquisition.isRunning() && generation.isRunning() && _converters.isLoopedBack()) {
    const u64 update = generation.getNextUpdateTime();
    if (update > now) break;
    // With an update due at 1000, scans up to 999 still see the old voltage and a scan at 1000
    // sees the new one. The loop checks its conditions again each time, as either run may have
    // ended.
    acquisition.runUntil(update - 1);
    generation.runUntil(update);
  }
  acquisition.runUntil(now);
  generation.runUntil(now);
}

u64 tTimingController::getNextEventTime() const {
  return std::min(acquisition.getNextEventTime(), generation.getNextEventTime());
}

bool tTimingController::isInterrupting() const {
  if ((acquisition.events | generation.events) == 0) return false;
  // The interrupt follows the events for as long as they stay set and enabled; it ends when they
  // are acknowledged or cleared.
  return (acquisition.events & kAIEvents.enabledBy(getLatched(kAIInterruptEnable))) != 0 ||
         (generation.events & kAOEvents.enabledBy(getLatched(kAOInterruptEnable))) != 0;
}

u32 tTimingController::getAOStatus() const {
  // The empty flag shows the FIFO as it is now. It isn't kept among the events, so it can't be
  // acknowledged and doesn't interrupt by itself.
  return generation.events | (generation.isFIFOEmpty() ? tGeneration::kStatusFIFOEmpty : 0);
}

void tTimingController::reset() {
  resetSide(acquisition);
  resetSide(generation);
  _latched.clear();
  _areCountersHeld = false;
}

bool tTimingController::read(tAccess& access) const {
  const u32 pair = _window & ~u32{1};
  if (access.offset == kAIStatus) {
    access.value = getAIStatus();
  } else if (access.offset == kAOStatus) {
    access.value = getAOStatus();
  } else if (access.offset == kWindowData && (pair == kAOSegmentsLeft || pair == kAOUpdatesLeft)) {
    // The even window gives the upper half: a counter of 0x00012345 reads as 1 and then 0x2345. As
    // this takes two reads, a running counter should be held meanwhile.
    access.value = tBitField{_window == pair ? 16U : 0U, 16}.of(getOutputCounter(pair));
  } else {
    return false;
  }
  return true;
}

void tTimingController::write(u32 window, u32 value, u64 now) {
  _latched[window] = value;
  switch (window) {
    case kAICommand:
      return commandAI(value);
    case kAOCommand:
      return commandAO(value);
    case kAIDirectCommand:
      if ((value & kStart) == 0) return;
      // The registers hold one less than the number of scans, so 999 means 1000. Widening before
      // the addition keeps 0xFFFFFFFF from wrapping to 0.
      return acquisition.start(
          (getLatched(kAIMode) & kContinuous) != 0 ? tRun::kEndless : u64{getPair(kAIScanCount)} + 1, now);
    case kAODirectCommand:
      return commandAODirectly(value, now);
    case kAIAcknowledge:
      acquisition.events &= ~kAIEvents.acknowledgedBy(value);
      return;
    case kAOAcknowledge:
      generation.events &= ~kAOEvents.acknowledgedBy(value);
      return;
    case kEmptyAIFIFO:
      return acquisition.emptyFIFO();
    case kEmptyAOFIFO:
      // This is how the set-up of a generation begins; nothing of an earlier one is left to interrupt it.
      generation.events = 0;
      return generation.emptyFIFO();
    case kChipCommand:
      if ((value & kResetAI) != 0) resetSide(acquisition);
      if ((value & kResetAO) != 0) resetSide(generation);
      return;
    default:
      return;
  }
}

void tTimingController::commandAI(u32 command) {
  if ((command & (kLoadCount | kArm)) != 0) acquisition.events = 0;
  if ((command & kArm) != 0) acquisition.arm();
  // Comes after arming, so a command with both bits leaves the acquisition halted.
  if ((command & kHalt) != 0) acquisition.halt();
}

void tTimingController::commandAO(u32 command) {
  if ((command & kLoadCount) != 0) _furtherSegmentCount = getPair(kAOSegmentCount);
  if ((command & kLoadFirstSegment) != 0) {
    // Taken over now because the same pair later holds the length of the further segments, which
    // is read at the start.
    _firstSegment = getPair(kAOSegmentLength);
    generation.rewind();
  }
  if ((command & kArm) != 0) {
    generation.events = 0;
    generation.arm();
  }
  if ((command & kHalt) != 0) generation.halt();
}

void tTimingController::commandAODirectly(u32 command, u64 now) {
  // The progress is noted while the counters aren't yet held, so the write that begins the hold
  // freezes it and further holding writes don't move it.
  if (!std::exchange(_areCountersHeld, (command & kHoldCounters) != 0)) _heldProgress = generation.getProgress();
  if ((command & kStart) == 0) return;
  _segmentLength = u64{getPair(kAOSegmentLength)} + 1;
  const bool isContinuous = (getLatched(kAOMode) & kContinuous) != 0;
  // With a first segment of 500 and pairs of 3 for the count and 99 for the length, this makes 500
  // + 3 * 100 = 800 updates.
  generation.start(isContinuous ? tRun::kEndless : _firstSegment + _furtherSegmentCount * _segmentLength, now);
}

// The lower window holds the upper half: 1 and 0x86A0 make 100000.
u32 tTimingController::getPair(u32 window) const { return getLatched(window) << 16 | getLatched(window + 1); }

// Both count down. A segment stays current until the first update of the next; the segment counter wraps when the
// generation is continuous.
u32 tTimingController::getOutputCounter(u32 window) const {
  const u64 progress = _areCountersHeld ? _heldProgress : generation.getProgress();
  // With segments of 500 and then 3 times 100, a progress of 500 gives 0 begun, 3 segments left
  // and 0 updates left. At 501 it is 1 begun, 2 left and 500 + 100 - 501 = 99 updates left.
  const u64 furtherBegun = progress <= _firstSegment ? 0 : (progress - _firstSegment - 1) / _segmentLength + 1;
  return static_cast<u32>(window == kAOSegmentsLeft ? _furtherSegmentCount - furtherBegun
                                                    : _firstSegment + furtherBegun * _segmentLength - progress);
}

}  // namespace nSim
