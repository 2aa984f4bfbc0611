#pragma once

#include <mutex>
#include <span>

#include "platform/os/iDeviceTree.h"
#include "platform/os/memory.h"
#include "platform/streams/streamAccess.h"

namespace nKTFEN100 {

struct tStreamShape {
  u32 bufferScans = 0;
  u64 totalScans = 0;  // 0: continuous
  u32 channelCount = 1;
  bool regenerates = false;

  bool operator==(const tStreamShape&) const = default;
};

// The ring of samples between a board and a reader or writer, shared by the stream and DMA primitives of one task. Any
// thread may use it. Its lock is the innermost: the board holds its own when it calls in.
class tStreamBuffer : public tHeapObject {
 public:
  virtual ~tStreamBuffer() = default;

  virtual bool isOutput() const = 0;
  // Makes this buffer the device's end of DMA in its direction, or leaves the device without one.
  virtual void connectTo(iDevice& device, bool connects) = 0;

  // Takes effect at the next allocation.
  void setShape(const tStreamShape& shape);
  // Keeps the contents if the shape has not changed.
  void allocate(tStatus2& status);
  void release();

  void start();
  void stop();
  // Ends the run. The first error stays until the next start.
  void finish(const tStatus2& outcome);
  // Fails every read and write, waiting or still to come, until restore().
  void revoke(i32 code);
  void restore() { revoke(0); }

 protected:
  enum class tRun { kIdle, kRunning, kFinished };

  // Repeats the step, which runs under the lock, until it answers true or the status holds an error.
  template <class Step>
  void waitFor(u32 timeout, tStatus2& status, Step&& step);

  // These need the lock. Positions and lengths count samples, not scans.
  void allocateLocked(tStatus2& status);
  // At most `length` samples, ending where the ring wraps after `period`.
  std::span<i32> stretchAt(u64 position, u64 length, u64 period) const;
  u64 capacity() const { return u64{_shape.bufferScans} * _shape.channelCount; }
  u64 total() const;

  std::mutex _mutex;
  tStreamShape _shape;  // without scans while there is no memory
  u64 _produced = 0;
  u64 _consumed = 0;
  tRun _run = tRun::kIdle;
  bool _isStarted = false;
  tStatus2 _outcome;

 private:
  virtual void rewind() = 0;

  tStreamShape _nextShape;
  tMemBlockReferenceBase _block;
  i32 _revocation = 0;
};

// Never overwrites: once it is full the samples back up into the board, which reports the overrun.
class tInputBuffer final : public tStreamBuffer, public iBufferInputStreamReader, private iSampleSink {
 public:
  static constexpr bool kIsOutput = false;

  bool isOutput() const override { return kIsOutput; }
  void connectTo(iDevice& device, bool connects) override { device.connectInputDMA(connects ? this : nullptr); }
  u32 read(u32 flags, u32 count, u32 position, i32 offset, u32 timeout, iByteWriter& sink, u32* scansLeft,
           tStatus2& status) override;

 private:
  std::size_t accept(std::span<const i32> samples) override;
  void rewind() override;

  bool _isBackedUp = false;
};

class tOutputBuffer final : public tStreamBuffer, public iBufferOutputStreamWriter, private iSampleSource {
 public:
  static constexpr bool kIsOutput = true;

  bool isOutput() const override { return kIsOutput; }
  void connectTo(iDevice& device, bool connects) override { device.connectOutputDMA(connects ? this : nullptr); }
  u32 write(u32 flags, u32 count, u32 position, i32 offset, u32 timeout, iByteReader& source,
            tStatus2& status) override;
  void waitUntilDone(u32 timeout, tStatus2& status) override;

 private:
  std::size_t supply(std::span<i32> room) override;
  void rewind() override { _supplied = 0; }

  u64 _supplied = 0;  // in this run
};

}  // namespace nKTFEN100
