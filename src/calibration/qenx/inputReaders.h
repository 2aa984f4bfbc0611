#pragma once

#include "calibration/qenx/tAIRuntimeManagerQenx.h"

namespace nKTVIBR100 {

// Takes one reading of one channel, as long as the buffer, and then configures the channel for its own input again.
// The mean is 0 on a failure.
class tInputReaderQenx {
 public:
  static constexpr u32 kConverterBits = 24;
  // A converter count is this many bits up in a sample.
  static constexpr u32 kCountShift = 7;

  tInputReaderQenx(tAIRuntimeManagerQenx& aiRuntime, f64 rate, u32 channel)
      : _aiRuntime(aiRuntime), _rate(rate), _channel(channel) {}

  // Answers whether the buffer has been filled.
  bool acquire(std::span<i32> buffer, u32 inputMode, u32 source, tStatus2& status) const;

 private:
  tAIRuntimeManagerQenx& _aiRuntime;
  f64 _rate;
  u32 _channel;
};

// Reads the board's reference or the channel's own input, in converter counts.
class tGainInputReaderQenx : tInputReaderQenx {
 public:
  tGainInputReaderQenx(tAIRuntimeManagerQenx& aiRuntime, f64 rate, u32 channel, u32 inputMode)
      : tInputReaderQenx(aiRuntime, rate, channel), _inputMode(inputMode) {}

  f64 read(std::span<i32> buffer, tStatus2& status) const;

 private:
  u32 _inputMode;
};

// Reads ground, in sample units.
class tOffsetInputReaderQenx : tInputReaderQenx {
 public:
  using tInputReaderQenx::tInputReaderQenx;

  f64 read(std::span<i32> buffer, tStatus2& status) const;
};

}  // namespace nKTVIBR100
