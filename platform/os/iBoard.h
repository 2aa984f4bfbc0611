#pragma once

#include <span>

#include "platform/os/types.h"

// The two ends of DMA. A board calls them from any of its operations, perhaps with a lock of its own held, so they
// must neither wait nor reach back to the board.

class PLATFORM_API iSampleSink {
 public:
  // Takes samples from the front and answers how many; the rest stay in the board's FIFO.
  virtual std::size_t accept(std::span<const i32> samples) = 0;

 protected:
  ~iSampleSink() = default;
};

class PLATFORM_API iSampleSource {
 public:
  // Fills the room from the front and answers how many samples that was.
  virtual std::size_t supply(std::span<i32> room) = 0;

 protected:
  ~iSampleSource() = default;
};

// What a host plugs into the device tree: the far side of the bus. Any thread may call any operation at any time, and
// the board itself keeps up with tClock.
class PLATFORM_API iBoard {
 public:
  // The address ranges that a board may decode.
  enum tRegion : u32 { kRegisters = 0, kBridge = 2, kFPGAConfiguration = 3 };

  virtual u32 getProductID() const = 0;

  virtual bool hasRegion(u32 region) const = 0;
  // The width is 8, 16 or 32 bits.
  virtual u32 read(u32 region, u32 offset, u32 width) = 0;
  virtual void write(u32 region, u32 offset, u32 width, u32 value) = 0;

  // Runs up to the present and answers when the interrupt line may next rise by itself, or tClock::kNever.
  virtual u64 advance() = 0;
  virtual bool isInterrupting() = 0;

  // Null disconnects; once the call returns, the earlier end is no longer used.
  virtual void connectInputDMA(iSampleSink* sink) = 0;
  virtual void connectOutputDMA(iSampleSource* source) = 0;

 protected:
  ~iBoard() = default;
};
