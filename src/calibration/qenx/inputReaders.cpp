/*
 * Reads the mean of one input while it is connected to the board's reference or to ground. Both
 * readers go through acquire, which sets up the channel, fills the buffer and puts the channel
 * back on its input.
 */
#include "calibration/qenx/inputReaders.h"

#include "calibration/calibrationArithmetic.h"

namespace nKTVIBR100 {
namespace {

constexpr tOrigin kGainOrigin{kComponentName, "tGainInputReaderQenx"};
constexpr tOrigin kOffsetOrigin{kComponentName, "tOffsetInputReaderQenx"};

f64 meanSample(std::span<const i32> samples) {
  return meanOf(samples, [](i32 sample) { return sample; });
}

}  // namespace

bool tInputReaderQenx::acquire(std::span<i32> buffer, u32 inputMode, u32 source, tStatus2& status) const {
  const auto count = static_cast<u32>(buffer.size());
  _aiRuntime.configure(_channel, _rate, count, inputMode, source, status);
  _aiRuntime.read(buffer, status);
  _aiRuntime.configure(_channel, _rate, count, tAIRuntimeManagerQenx::kOnInput, source, status);
  return status.isNotFatal();
}

f64 tGainInputReaderQenx::read(std::span<i32> buffer, tStatus2& status) const {
  // An empty buffer needs no return here: acquire sees the fatal status and answers false.
  if (buffer.empty()) kGainOrigin.raise(status, kErrorNullPointer);
  if (!acquire(buffer, _inputMode, tAIRuntimeManagerQenx::kReference, status)) return 0;
  // Dividing the mean keeps its fraction, which shifting each sample would lose.
  return meanSample(buffer) / (1 << kCountShift);
}

f64 tOffsetInputReaderQenx::read(std::span<i32> buffer, tStatus2& status) const {
  if (buffer.empty()) kOffsetOrigin.raise(status, kErrorNullPointer);
  if (!acquire(buffer, tAIRuntimeManagerQenx::kOnCalibrationSource, tAIRuntimeManagerQenx::kGround, status)) return 0;
  // Not divided by the count shift, so this result is in finer units than the gain reader's.
  return meanSample(buffer);
}

}  // namespace nKTVIBR100
