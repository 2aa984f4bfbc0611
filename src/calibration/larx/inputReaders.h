#pragma once

#include "calibration/larx/tAIRuntimeManagerLarx.h"

namespace nKTVIBR100 {

// Takes readings of one channel, each as long as the buffer. A mean is 0 on a failure.
class tInputReaderLarx {
 public:
  // A converter count is this many bits up in a sample.
  static constexpr u32 kCountShift = 8;

  tInputReaderLarx(tAIRuntimeManagerLarx& aiRuntime, f64 sampleRate, u32 channel)
      : _aiRuntime(aiRuntime), _sampleRate(sampleRate), _channel(channel) {}

  // Both answer whether the buffer has been filled. The second then configures the channel for its own input again.
  bool acquire(std::span<i32> buffer, u32 inputMode, u32 rangeIndex, u32 source, tStatus2& status) const;
  bool acquireAndRelease(std::span<i32> buffer, u32 inputMode, u32 rangeIndex, u32 source, tStatus2& status) const;

 private:
  void configure(std::span<i32> buffer, u32 inputMode, u32 rangeIndex, u32 source, tStatus2& status) const;

  tAIRuntimeManagerLarx& _aiRuntime;
  f64 _sampleRate;
  u32 _channel;
};

// Reads the board's reference or the channel's own input, in halves of a converter count.
class tGainInputReaderLarx : tInputReaderLarx {
 public:
  tGainInputReaderLarx(tAIRuntimeManagerLarx& aiRuntime, f64 sampleRate, u32 channel, u32 inputMode)
      : tInputReaderLarx(aiRuntime, sampleRate, channel), _inputMode(inputMode) {}

  f64 read(std::span<i32> buffer, u32 rangeIndex, tStatus2& status) const;

 private:
  u32 _inputMode;
};

// Reads ground, in quarters of a converter count: the unit of the offset word.
class tOffsetInputReaderLarx : tInputReaderLarx {
 public:
  using tInputReaderLarx::tInputReaderLarx;

  f64 read(std::span<i32> buffer, u32 rangeIndex, tStatus2& status) const;
};

}  // namespace nKTVIBR100
