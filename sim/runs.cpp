/*
 * Simulates sampling runs without a thread of their own. A call to runUntil turns the time that
 * has passed into ticks, moves that many scans or updates through the FIFO, and records how the
 * run ended in its events. getNextEventTime tells the caller when the next call is due.
 */
#include "sim/runs.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "platform/os/tClock.h"

namespace nSim {
namespace {

constexpr f64 kSecondsPerNanosecond = 1e-9;
constexpr f64 kFarFuture = 0x1p63;

}  // namespace

// A new rate counts from the previous call, so the ticks up to then are fixed before _now moves.
// From 0, 5000 ns at 1 MHz give 5 ticks; 1000 ns more at 2 MHz make 7.
void tPacer::advance(u64 now, f64 rate) {
  if (rate * kSecondsPerNanosecond != _ticksPerNanosecond) {
    _anchorTicks = getExactTicks();
    _anchorTime = _now;
    _ticksPerNanosecond = rate * kSecondsPerNanosecond;
  }
  _now = std::max(_now, now);
}

f64 tPacer::getExactTicks() const { return _anchorTicks + static_cast<f64>(_now - _anchorTime) * _ticksPerNanosecond; }

u64 tPacer::getTicks() const { return static_cast<u64>(getExactTicks()); }

f64 tPacer::getExactTimeOf(u64 tick) const {
  if (_ticksPerNanosecond == 0) return kFarFuture;
  return static_cast<f64>(_anchorTime) + (static_cast<f64>(tick) - _anchorTicks) / _ticksPerNanosecond;
}

u64 tPacer::getTimeOf(u64 tick) const {
  const f64 time = std::ceil(getExactTimeOf(tick));
  // The limit is tested before the conversion, which would overflow beyond it. At least _now + 1
  // is answered, so a waiting caller moves forward.
  return time < kFarFuture ? std::max(static_cast<u64>(std::max(time, 0.0)), _now + 1) : tClock::kNever;
}

void tRun::start(u64 length, u64 now) {
  // Starting uses up the arming, so a second start has no effect until arm is called again.
  if (!std::exchange(_isArmed, false)) return;
  _isRunning = true;
  _length = length;
  _progress = 0;
  _pacer.start(now);
}

u64 tRun::takeTicksUntil(u64 now, f64 rate) {
  _pacer.advance(now, _faults.has(tFault::kStalledClock) ? 0 : rate);
  // With 12 ticks gone, a length of 10 and a progress of 7, 3 are due. The caller must add what it
  // serves to _progress, or it is counted again.
  return std::min(_pacer.getTicks(), _length) - _progress;
}

u64 tRun::getTimeAfter(u64 ticks) const {
  return _isRunning ? _pacer.getTimeOf(std::min(_progress + ticks, _length)) : tClock::kNever;
}

void tRun::endWith(u32 statusBits) {
  events |= statusBits;
  halt();
}

void tRun::endIfComplete(u32 statusBits) {
  if (_progress == _length) endWith(_faults.has(tFault::kNeverFinishes) ? 0 : statusBits);
}

// Draining comes first, even for a halted run, so that leftover samples still reach the sink. Then
// scans are taken in batches that fit the FIFO: with 8 channels an empty one holds 512, so 1000
// due scans need at least two rounds. No room means an overrun.
void tAcquisition::runUntil(u64 now) {
  drain();
  if (!isRunning()) return;
  const u32 channelCount = std::popcount(_converters.enabledInputs());
  for (u64 due = takeTicksUntil(now, _converters.scanRate()); due != 0;) {
    const u64 scans = std::min(due, getRoomInScans());
    if (scans == 0) return endWith(kStatusOverrun);
    const std::size_t held = _fifo.size();
    _fifo.resize(held + scans * channelCount);
    _converters.takeScans(std::span(_fifo).subspan(held), _pacer.getExactTimeOf(_progress + 1));
    _progress += scans;
    due -= scans;
    drain();
  }
  endIfComplete(_faults.has(tFault::kLostCompletion) ? kStatusComplete : kStatusComplete | kStatusFinished);
}

// One scan more than there is room for is the one that would overrun.
u64 tAcquisition::getNextEventTime() const { return isRunning() ? getTimeAfter(getRoomInScans() + 1) : tClock::kNever; }

void tAcquisition::drain() {
  while (sink != nullptr && !_fifo.empty()) {
    const std::size_t taken = sink->accept(_fifo);
    if (taken == 0) return;
    _fifo.erase(_fifo.begin(), _fifo.begin() + static_cast<std::ptrdiff_t>(taken));
  }
}

u64 tAcquisition::getRoomInScans() const {
  if (_faults.has(tFault::kInputOverrun)) return 0;
  // At least 1 as the divisor, for when no input is enabled.
  return (kFIFOSamples - _fifo.size()) / std::max(std::popcount(_converters.enabledInputs()), 1);
}

void tGeneration::runUntil(u64 now) {
  refill();
  if (!isRunning()) return;
  const u32 outputCount = std::popcount(_converters.enabledOutputs());
  for (u64 due = takeTicksUntil(now, _converters.updateRate()); due != 0;) {
    const u64 updates = std::min(due, getUpdatesInStock());
    if (updates == 0) return endWith(kStatusUnderrun);
    // Nobody has looked at the outputs meanwhile, so only the last update shows.
    const std::size_t used = updates * outputCount;
    // With 2 outputs and 3 updates, 6 samples are used and the last 2 of them are shown.
    _converters.updateOutputs(std::span(_fifo).first(used).last(outputCount));
    _fifo.erase(_fifo.begin(), _fifo.begin() + static_cast<std::ptrdiff_t>(used));
    _progress += updates;
    due -= updates;
    refill();
  }
  endIfComplete(kStatusComplete);
}

u64 tGeneration::getNextEventTime() const {
  return isRunning() ? getTimeAfter(getUpdatesInStock() + 1) : tClock::kNever;
}

void tGeneration::refill() {
  while (source != nullptr && _fifo.size() < kFIFOSamples) {
    const std::size_t held = _fifo.size();
    // Grows to full size to give the source room, then shrinks to what it supplied.
    _fifo.resize(kFIFOSamples);
    _fifo.resize(held + source->supply(std::span(_fifo).subspan(held)));
    if (_fifo.size() == held) return;
  }
}

u64 tGeneration::getUpdatesInStock() const {
  if (_faults.has(tFault::kOutputUnderrun)) return 0;
  const u32 outputCount = std::popcount(_converters.enabledOutputs());
  // Without outputs an update uses no samples, so a full stock is reported and the run cannot
  // underrun.
  return outputCount != 0 ? _fifo.size() / outputCount : kFIFOSamples;
}

}  // namespace nSim
