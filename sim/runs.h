#pragma once

#include <span>
#include <vector>

#include "platform/os/iBoard.h"
#include "sim/faults.h"

namespace nSim {

// The analog side of a board, as the timing controller paces it.
class iConverters {
 public:
  // Per second, by the true clock.
  virtual f64 scanRate() const = 0;
  virtual f64 updateRate() const { return 0; }
  // A bit for each channel that takes part.
  virtual u32 enabledInputs() const = 0;
  virtual u32 enabledOutputs() const { return 0; }
  // Whether an input follows an output.
  virtual bool isLoopedBack() const { return false; }

  // Fills whole scans, the first of them taken at the given time in nanoseconds.
  virtual void takeScans(std::span<i32> samples, f64 firstTime) = 0;
  // One sample for each enabled output.
  virtual void updateOutputs(std::span<const i32> /*samples*/) {}

 protected:
  ~iConverters() = default;
};

// Counts the ticks of a sample clock whose rate may change on the way.
class tPacer {
 public:
  void start(u64 now) { *this = tPacer(now); }
  // The rate that has been in force since the previous call.
  void advance(u64 now, f64 rate);

  u64 getTicks() const;
  f64 getExactTimeOf(u64 tick) const;
  // Rounded up; tClock::kNever when the clock stands still.
  u64 getTimeOf(u64 tick) const;

  explicit tPacer(u64 now = 0) : _now(now), _anchorTime(now) {}

 private:
  f64 getExactTicks() const;

  u64 _now;
  u64 _anchorTime;
  f64 _anchorTicks = 0;
  f64 _ticksPerNanosecond = 0;
};

// What an acquisition and a generation have in common.
class tRun {
 public:
  static constexpr u64 kEndless = ~u64{0};

  tRun(iConverters& converters, const tFaults& faults) : _converters(converters), _faults(faults) {}

  void arm() { _isArmed = true; }
  // Does nothing unless armed.
  void start(u64 length, u64 now);
  void halt() { _isArmed = _isRunning = false; }
  void emptyFIFO() { _fifo.clear(); }
  void rewind() {
    if (!_isRunning) _progress = 0;
  }

  bool isRunning() const { return _isRunning; }
  bool isFIFOEmpty() const { return _fifo.empty(); }
  // Scans taken, or updates made, since the start.
  u64 getProgress() const { return _progress; }

  // The status bits that stay until they are acknowledged.
  u32 events = 0;

 protected:
  // Moves the clock on, and answers how many ticks wait to be served.
  u64 takeTicksUntil(u64 now, f64 rate);
  // When the run ends or the given number of further ticks has passed, whichever comes first.
  u64 getTimeAfter(u64 ticks) const;
  void endWith(u32 statusBits);
  void endIfComplete(u32 statusBits);

  iConverters& _converters;
  const tFaults& _faults;
  std::vector<i32> _fifo;
  tPacer _pacer;
  u64 _progress = 0;

 private:
  bool _isArmed = false;
  bool _isRunning = false;
  u64 _length = 0;
};

class tAcquisition final : public tRun {
 public:
  static constexpr u32 kFIFOSamples = 4096;
  static constexpr u32 kStatusComplete = 0x0040;
  static constexpr u32 kStatusOverrun = 0x0400;
  static constexpr u32 kStatusErrors = 0x0C00;
  static constexpr u32 kStatusFinished = 0x1000;

  using tRun::tRun;

  void runUntil(u64 now);
  u64 getNextEventTime() const;

  iSampleSink* sink = nullptr;

 private:
  void drain();
  u64 getRoomInScans() const;
};

class tGeneration final : public tRun {
 public:
  static constexpr u32 kFIFOSamples = 1024;
  static constexpr u32 kStatusComplete = 0x0080;
  static constexpr u32 kStatusUnderrun = 0x0200;
  static constexpr u32 kStatusFIFOEmpty = 0x1000;

  using tRun::tRun;

  void runUntil(u64 now);
  u64 getNextEventTime() const;
  u64 getNextUpdateTime() const { return getTimeAfter(1); }

  iSampleSource* source = nullptr;

 private:
  void refill();
  u64 getUpdatesInStock() const;
};

}  // namespace nSim
