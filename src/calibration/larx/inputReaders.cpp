#include "calibration/larx/inputReaders.h"

#include "calibration/calibrationArithmetic.h"

namespace nKTVIBR100 {
namespace {

using tRuntime = tAIRuntimeManagerLarx;

constexpr tOrigin kGainOrigin{kComponentName, "tGainInputReaderLarx"};
constexpr tOrigin kOffsetOrigin{kComponentName, "tOffsetInputReaderLarx"};

constexpr i32 kOneCount = 1 << tInputReaderLarx::kCountShift;
constexpr u32 kFieldEValue = 1;

}  // namespace

void tInputReaderLarx::configure(std::span<i32> buffer, u32 inputMode, u32 rangeIndex, u32 source,
                                 tStatus2& status) const {
  const auto count = static_cast<u32>(buffer.size());
  _aiRuntime.configure(_channel, _sampleRate, count, inputMode, rangeIndex, source, kFieldEValue, status);
}

bool tInputReaderLarx::acquire(std::span<i32> buffer, u32 inputMode, u32 rangeIndex, u32 source,
                               tStatus2& status) const {
  configure(buffer, inputMode, rangeIndex, source, status);
  _aiRuntime.read(buffer, status);
  return status.isNotFatal();
}

bool tInputReaderLarx::acquireAndRelease(std::span<i32> buffer, u32 inputMode, u32 rangeIndex, u32 source,
                                         tStatus2& status) const {
  acquire(buffer, inputMode, rangeIndex, source, status);
  configure(buffer, tRuntime::kOnInput, rangeIndex, source, status);
  return status.isNotFatal();
}

f64 tGainInputReaderLarx::read(std::span<i32> buffer, u32 rangeIndex, tStatus2& status) const {
  if (buffer.empty()) kGainOrigin.raise(status, kErrorNullPointer);
  if (!acquireAndRelease(buffer, _inputMode, rangeIndex, tRuntime::kReference, status)) return 0;
  return meanOf(buffer, [](i32 sample) { return 2 * (sample / kOneCount); });
}

f64 tOffsetInputReaderLarx::read(std::span<i32> buffer, u32 rangeIndex, tStatus2& status) const {
  if (buffer.empty()) kOffsetOrigin.raise(status, kErrorNullPointer);
  if (!acquireAndRelease(buffer, tRuntime::kOnCalibrationSource, rangeIndex, tRuntime::kGround, status)) return 0;
  return meanOf(buffer, [](i32 sample) { return sample / (kOneCount / 4); });
}

}  // namespace nKTVIBR100
