#pragma once

#include <span>

#include "caps/tRange.h"
#include "core/common.h"

// What each model can do. The records are constant, so any thread may read them. Rates are in samples per second.

namespace nKTVIBCAPS100 {

using nKTZEK100::tStatus2;

constexpr const char* kComponentName = "ktvibcapsp";

// Rates that differ by less than this are the same rate.
constexpr f64 kRateTolerance = 0.000191;

// For lowRatioUpperRate, on a converter that has only two modes.
constexpr f64 kNoUpperRate = -1;

struct tConverterCaps {
  u32 resolution;            // bits
  f64 converterFilterDelay;  // samples
  f64 lowRatioUpperRate;     // where ratioAboveThreshold gives way to ratioAboveUpperRate
  f64 speedThreshold;
  u32 ratioAtOrBelowThreshold;
  u32 ratioAboveThreshold;
  u32 ratioAboveUpperRate;
  u32 arbitratorRatioA;  // the largest oversampling factor
  u32 kernelRatio;       // the smallest oversampling factor
  f64 settleDelay;       // samples
};

struct tAICaps {
  const tConverterCaps* converter;
  u32 aiChannelCount;
  u32 bytesPerSample;
};

struct tAOCaps {
  u32 aoChannelCount;
  u32 bytesPerSample;
};

struct ZIDERAV_API tAITimingCaps {
  f64 kernelMaxRate;  // the rate at which the driver reckons the converter's settling time
  f64 minRate;
  f64 maxRate;
  u8 kernelTimingByte;
  u8 maxClockDivider;  // the largest DDS multiplier

  // The rates at which the converter oversamples by this ratio. An unknown ratio counts as the fastest mode.
  tRange getAITimingRange(const tConverterCaps* converter, u32 ratio, tStatus2& status) const;
  // The output rates that go with an interpolation factor. An unknown factor counts as 1.
  static tRange getSampleRateRangeForOversampling(u32 ratio, tStatus2& status);
};

struct tAOTimingCaps {
  f64 minRate;
  f64 maxRate;
  u8 kernelTimingByte;
  u8 maxClockDivider;  // the largest DDS multiplier
  u32 outputWordA;     // the DAC's oversampling ratio
  u32 outputWordB;     // the DAC's mode code: 32 or 64
  u32 arbitratorWord;  // the largest interpolation factor
};

struct tTimingCaps {
  f64 ddsTuningWordsPerHz;  // 2^32 / timebase
  f64 dividerClock;         // the DDS frequency limit, in hertz
  u32 kernelTimingWord;     // the tuning word that the DDS starts with
  const tAITimingCaps* aiTiming;
  const tAOTimingCaps* aoTiming;  // null without outputs
};

// How far one range may be off before its calibration fails.
struct tCalibrationLimit {
  u32 rangeIndex;
  f32 offsetLimit;
  f32 gainLimit;  // percent
};
using tLimitTable = std::span<const tCalibrationLimit>;

// A range that the table does not list has limits of 0, which nothing passes.
constexpr tCalibrationLimit findLimit(tLimitTable table, u32 rangeIndex) {
  for (const tCalibrationLimit& limit : table) {
    if (limit.rangeIndex == rangeIndex) return limit;
  }
  return {rangeIndex, 0, 0};
}

struct tAICalibrationCaps {
  f64 measurementRate;
  u32 measurementSampleCount;
  f64 referenceMin;  // the window for the board's own reference, in volts
  f64 referenceMax;
  f64 limitLow;  // the adjustment window: volts that an external reference may have
  f64 limitHigh;
  u32 defaultGain;
  u32 defaultOffset;
  tLimitTable limitTable1;  // for the first pass
  tLimitTable limitTable2;  // for the second
};

struct tAOCalibrationCaps {
  f64 measurementRate;
  u32 measurementSampleCount;
  u32 defaultGain;
  u32 defaultOffset;
  tLimitTable limitTable1;  // for the first pass
  tLimitTable limitTable2;  // for the second
};

struct tTimebaseCalibrationCaps {
  f64 measurementRate;
  u32 measurementSampleCount;  // a power of two
  f64 frequencyMin;            // the window for the applied tone, in hertz
  f64 frequencyMax;
  u32 repetitions;
  u16 trimMaximum;
  f64 trimSensitivity;
  u32 startTrim;
  u16 iterationLimit;
  u32 inputChannel;
  f64 tolerance;  // relative
};

struct tCalibrationCaps {
  const tAICalibrationCaps* aiCalibration;
  const tAOCalibrationCaps* aoCalibration;              // null without outputs
  const tTimebaseCalibrationCaps* timebaseCalibration;  // null where the timebase cannot be trimmed
  const char* calibratorClassName;
};

struct tCaps {
  const char* productName;
  u32 deviceIdentifier;  // as on the PCI bus
  const tAICaps* aiCaps;
  const tAOCaps* aoCaps;  // null without outputs
  const tTimingCaps* timingCaps;
  const tCalibrationCaps* calibrationCaps;
  const char* registrarAdaptorClassName;
  const char* fpgaFileName;  // below fpgafiles/; null where there is nothing to download
};

// Null, with kErrorUnknownProduct, for a model that the module does not drive.
ZIDERAV_API const tCaps* findCaps(u32 deviceIdentifier, tStatus2& status);

// The converter's settling delay at this rate, with a millisecond to spare.
ZIDERAV_API u32 computeSettleTimeMicroseconds(const tConverterCaps& converter, f64 rate);

}  // namespace nKTVIBCAPS100
