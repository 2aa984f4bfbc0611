/*
 * Moves samples through a ring between the board, which calls accept() or supply(), and a caller
 * in read() or write(). _produced and _consumed count samples without wrapping, and stretchAt()
 * turns them into places in the ring. A new shape waits in _nextShape until an allocation takes
 * it. One lock guards the state, and waitFor() gives it up between tries, so a waiting call
 * repeats its step until it succeeds, fails or times out.
 */
#include "platform/streams/tStreamBuffer.h"

#include <algorithm>
#include <limits>

#include "platform/os/tClock.h"

namespace nKTFEN100 {
namespace {

constexpr nKTZEK100::tOrigin kOrigin{"streams", "tStreamBuffer"};

constexpr u64 kMillisecond = 1'000'000;
constexpr u64 kEndless = std::numeric_limits<u64>::max();
// Byte readers and writers count in 32 bits.
constexpr u64 kLargestCapacity = std::numeric_limits<u32>::max() / sizeof(i32);

bool isValid(const tStreamShape& shape) {
  // A channelCount of 0 gives 0 samples and fails the first test, before the division. The limit
  // on totalScans keeps total() from overflowing or reaching kEndless.
  const u64 samples = u64{shape.bufferScans} * shape.channelCount;
  return samples != 0 && samples <= kLargestCapacity && shape.totalScans < kEndless / shape.channelCount;
}

u8* bytesOf(std::span<i32> samples) { return reinterpret_cast<u8*>(samples.data()); }

// The samples in so many bytes, leaving out an incomplete scan.
u64 wholeScansIn(u32 bytes, const tStreamShape& shape) {
  // With 4 channels, 60 bytes are 15 samples, of which 12 count.
  const u64 samples = bytes / sizeof(i32);
  return samples - samples % shape.channelCount;
}

}  // namespace

void tStreamBuffer::setShape(const tStreamShape& shape) {
  const std::lock_guard lock(_mutex);
  _nextShape = shape;
}

void tStreamBuffer::allocate(tStatus2& status) {
  const std::lock_guard lock(_mutex);
  allocateLocked(status);
}

void tStreamBuffer::allocateLocked(tStatus2& status) {
  if (status.isFatal() || _isStarted) return;
  if (!isValid(_nextShape)) return kOrigin.raise(status, kErrorBadArgument);
  // Samples written ahead of the commit survive it this way: write() has allocated already, and
  // the shape is the same.
  if (_shape == _nextShape) return;
  _shape = _nextShape;
  _produced = _consumed = 0;
  _block.allocate(capacity() * sizeof(i32), 0, alignof(i32), &status.code());
  // Without this the next attempt would find the shapes equal and go on without memory.
  if (status.isFatal()) _shape = {};
}

void tStreamBuffer::release() {
  const std::lock_guard lock(_mutex);
  _block.free();
  _shape = {};
  _produced = _consumed = 0;
  _run = tRun::kIdle;
  _isStarted = false;
}

void tStreamBuffer::start() {
  const std::lock_guard lock(_mutex);
  // For input this drops old samples; for output it only restarts _supplied, so what was written
  // before the start is kept.
  rewind();
  _outcome.clear();
  _run = tRun::kRunning;
  _isStarted = true;
}

void tStreamBuffer::stop() {
  const std::lock_guard lock(_mutex);
  // A finished run stays finished, so a reader can still fetch its last samples after the stop.
  if (_run == tRun::kRunning) _run = tRun::kIdle;
  _isStarted = false;
}

void tStreamBuffer::finish(const tStatus2& outcome) {
  const std::lock_guard lock(_mutex);
  if (!_isStarted) return;
  _run = tRun::kFinished;
  _outcome.merge(outcome);
}

void tStreamBuffer::revoke(i32 code) {
  const std::lock_guard lock(_mutex);
  _revocation = code;
}

template <class Step>
void tStreamBuffer::waitFor(u32 timeout, tStatus2& status, Step&& step) {
  const auto isDone = [&] {
    const std::lock_guard lock(_mutex);
    if (_revocation != 0) kOrigin.raise(status, _revocation);
    return status.isFatal() || step() || status.isFatal();
  };
  const u64 deadline = timeout == kWaitForever ? tClock::kNever : tClock::now() + timeout * kMillisecond;
  // Even a timeout of 0 waits once, or a caller that polls would never see an interrupt delivered.
  for (bool hasWaited = false; !isDone(); hasWaited = true) {
    const u64 now = tClock::now();
    if (hasWaited && now >= deadline) return kOrigin.raise(status, kErrorStreamTimedOut);
    // The inner min keeps the subtraction from wrapping once the deadline has passed; the sleep is
    // then 0.
    tClock::sleep(std::min(kMillisecond, deadline - std::min(now, deadline)));
  }
}

std::span<i32> tStreamBuffer::stretchAt(u64 position, u64 length, u64 period) const {
  // There is no memory, or nothing has been written to regenerate from.
  if (period == 0) return {};
  // Position 14, length 5 and period 8 give index 6 and 2 samples; the caller goes on at 16, which
  // is index 0.
  const u64 index = position % period;
  return {static_cast<i32*>(_block.getPointer()) + index, std::min(length, period - index)};
}

u64 tStreamBuffer::total() const { return _shape.totalScans != 0 ? _shape.totalScans * _shape.channelCount : kEndless; }

void tInputBuffer::rewind() {
  _produced = _consumed = 0;
  _isBackedUp = false;
}

std::size_t tInputBuffer::accept(std::span<const i32> samples) {
  const std::lock_guard lock(_mutex);
  if (_run != tRun::kRunning || samples.empty()) return 0;
  std::size_t taken = 0;
  for (;;) {
    // With capacity 8, _produced 14, _consumed 10 and 6 samples offered, 4 fit: 2 up to the end of
    // the ring, 2 from its start, and then the length is 0.
    const u64 length =
        std::min({u64{samples.size() - taken}, capacity() - (_produced - _consumed), total() - _produced});
    const std::span<i32> room = stretchAt(_produced, length, capacity());
    if (room.empty()) break;
    std::copy_n(samples.data() + taken, room.size(), room.data());
    taken += room.size();
    _produced += room.size();
  }
  // Nobody has asked for what follows the last scan, so it must not cause an overrun.
  if (_produced == total()) taken = samples.size();
  _isBackedUp = taken < samples.size();
  return taken;
}

u32 tInputBuffer::read(u32 flags, u32 count, u32 position, i32 offset, u32 timeout, iByteWriter& sink, u32* scansLeft,
                       tStatus2& status) {
  if (flags != 0 || position != kFromCurrentScan || offset != 0) kOrigin.raise(status, kErrorBadArgument);
  // Counts over all tries, so a request larger than the ring can be met and a timeout still
  // returns what was delivered.
  u32 delivered = 0;
  waitFor(timeout, status, [&] {
    status.merge(_outcome);
    if (_run == tRun::kIdle) kOrigin.raise(status, kErrorStreamNotRunning);
    bool isSinkFull = false;
    while (status.isNotFatal() && !isSinkFull) {
      // The division leaves an incomplete scan in the ring: 10 unread samples of 4 channels are 2
      // scans.
      const u64 scans = std::min<u64>(count - delivered, (_produced - _consumed) / _shape.channelCount);
      const std::span<i32> unread = stretchAt(_consumed, scans * _shape.channelCount, capacity());
      if (unread.empty()) break;
      const u64 written = wholeScansIn(sink.write(bytesOf(unread), unread.size_bytes(), status), _shape);
      _consumed += written;
      delivered += written / _shape.channelCount;
      isSinkFull = written < unread.size();
    }
    if (scansLeft != nullptr) *scansLeft = (_produced - _consumed) / _shape.channelCount;
    if (isSinkFull) return true;
    // The read that takes the last sample of a finite run waits on for finish(), so that it also
    // reports how the run ended.
    if (_run != tRun::kFinished) return delivered == count && _consumed != total();
    // The end of an acquisition empties the board's FIFO, with whatever was waiting there for room.
    if (delivered < count && _isBackedUp) kOrigin.raise(status, kErrorStreamBufferFull);
    return true;
  });
  return delivered;
}

std::size_t tOutputBuffer::supply(std::span<i32> room) {
  const std::lock_guard lock(_mutex);
  if (_run != tRun::kRunning) return 0;
  std::size_t given = 0;
  for (;;) {
    const u64 length = std::min<u64>(room.size() - given, total() - _supplied);
    // Regenerating repeats the samples written, not the whole ring: with _produced 6 and _supplied
    // 4, a room of 5 gets samples 4 and 5, then 0 to 2.
    const std::span<i32> next = _shape.regenerates
                                    ? stretchAt(_supplied, length, _produced)
                                    : stretchAt(_consumed, std::min(length, _produced - _consumed), capacity());
    if (next.empty()) return given;
    std::copy_n(next.data(), next.size(), room.data() + given);
    given += next.size();
    _supplied += next.size();
    if (!_shape.regenerates) _consumed += next.size();
  }
}

u32 tOutputBuffer::write(u32 flags, u32 count, u32 position, i32 offset, u32 timeout, iByteReader& source,
                         tStatus2& status) {
  if (flags != 0 || position > kFromFirstScan || offset != 0) kOrigin.raise(status, kErrorBadArgument);
  u32 taken = 0;
  waitFor(timeout, status, [&] {
    const bool replaces = position == kFromFirstScan;
    // After a stop, the error of the old run must not fail writes meant for the next one.
    if (_isStarted) status.merge(_outcome);
    if (_run == tRun::kRunning && (replaces || _shape.regenerates)) kOrigin.raise(status, kErrorNotAllowedNow);
    allocateLocked(status);
    if (status.isFatal()) return true;
    // This cannot run twice in a call: a replacing write is refused while running, and otherwise a
    // full ring is an error.
    if (replaces) _produced = _consumed = 0;
    while (taken < count) {
      const u64 scans = std::min<u64>(count - taken, (capacity() - (_produced - _consumed)) / _shape.channelCount);
      const std::span<i32> room = stretchAt(_produced, scans * _shape.channelCount, capacity());
      if (room.empty()) {
        // Only a running board makes room.
        if (_run != tRun::kRunning) kOrigin.raise(status, kErrorStreamBufferFull);
        return false;
      }
      const u64 filled = wholeScansIn(source.read(bytesOf(room), room.size_bytes(), status), _shape);
      _produced += filled;
      taken += filled / _shape.channelCount;
      if (filled < room.size()) break;
    }
    return true;
  });
  return taken;
}

void tOutputBuffer::waitUntilDone(u32 timeout, tStatus2& status) {
  waitFor(timeout, status, [&] {
    // An error that ended the run ends this wait too.
    status.merge(_outcome);
    if (_run == tRun::kIdle) kOrigin.raise(status, kErrorStreamNotRunning);
    return _run == tRun::kFinished;
  });
}

}  // namespace nKTFEN100
