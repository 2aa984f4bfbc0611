#pragma once

#include <span>

#include "caps/tCaps.h"
#include "core/conversions.h"

// What the calibrators of both families reckon alike. No check here lets a NaN pass.

namespace nKTVIBR100 {

// What a value that comes with a failed calibration stands for.
constexpr u32 kUsageIterations = 21;
constexpr u32 kUsageInputChannel = 39;
constexpr u32 kUsageOutputChannel = 40;
constexpr u32 kUsageTrimSensitivity = 64;

// The first pass finds the constants. The second measures through them, and only checks.
enum class tPass { kAdjust = 1, kVerify = 2 };

// For the calibration record of either direction.
template <class Record>
nKTVIBCAPS100::tCalibrationLimit findLimit(const Record& record, tPass pass, u32 key) {
  return nKTVIBCAPS100::findLimit(pass == tPass::kAdjust ? record.limitTable1 : record.limitTable2, key);
}

constexpr f64 kPercent = 0.01;

constexpr bool isWithin(f64 value, f64 low, f64 high) { return value >= low && value <= high; }
constexpr bool isStrictlyWithin(f64 value, f64 low, f64 high) { return value > low && value < high; }

// A half goes away from zero.
template <class Integer>
constexpr Integer roundTo(f64 value) {
  return truncateTo<Integer>(value < 0 ? value - 0.5 : value + 0.5);
}

// The mean of term(sample). The sum is exact.
template <class Term>
f64 meanOf(std::span<const i32> samples, Term term) {
  i64 sum = 0;
  for (const i32 sample : samples) sum += term(sample);
  return samples.empty() ? 0 : static_cast<f64>(sum) / static_cast<f64>(samples.size());
}

// What a converter of so many bits reads for a voltage on the ±10 V range.
f64 voltsToCounts(f64 volts, u32 bits);

// The limits are exclusive.
bool isOffsetWordWithin(const nKTVIBCAPS100::tCalibrationLimit& limit, i32 word);
bool isGainWordWithin(const nKTVIBCAPS100::tCalibrationLimit& limit, f64 word, u32 nominal);

// For the board's own reference, and for one that the user applies.
bool isPlausibleReference(const nKTVIBCAPS100::tAICalibrationCaps& record, f64 volts);
bool isUsableForAdjustment(const nKTVIBCAPS100::tAICalibrationCaps& record, f64 volts);

}  // namespace nKTVIBR100
