/*
 * Works out the offset and gain words of the outputs. A self-calibration plays a negative and a
 * positive level, reads both back through the first input and lays a straight line through them;
 * an external calibration gets the two points from its caller. Either way the line's error is
 * turned into words for the shadow of the working area. The loop back is only as good as the
 * inputs, which therefore have to be calibrated before.
 */
#include "calibration/larx/inputReaders.h"
#include "calibration/larx/tAORuntimeManagerLarx.h"
#include "calibration/larx/tLarxCalibrator.h"
#include "calibration/tWorkArray.h"
#include "primitives/larx/tEEPROMCalMapLarx.h"

namespace nKTVIBR100 {
namespace {

using tMap = tEEPROMCalMapLarx;
using nKTVIBCAPS100::tCalibrationLimit;

constexpr u32 kOneVoltCode = 3;
constexpr u32 kTenthVoltCode = 1;

// The DAC reaches 12.5 V on the ±10 V range.
constexpr f64 kDACScale = 0.8;
// Not quite the same number as kDACScale, so exchanging the two can change a rounded word.
constexpr f32 kDACScaleF32 = 0.8F;
// What the way from an output to the inputs does to a reading must be taken out again.
constexpr f64 kLoopBackCorrection = 0.9954725906576888;
// On the ±10 V range; the other ranges get the same code.
constexpr f64 kAdjustVolts = 8.913F;
// Differs from the adjusting level, so the second pass checks the line at points it was not fitted
// to.
constexpr f64 kVerifyVolts = 5;

// The keys run from the largest range down: code 5 has 0, code 3 has 1 and code 1 has 2.
constexpr u32 limitKeyOf(u32 rangeCode) { return rangeCode == kTenthVoltCode ? 2 : rangeCode == kOneVoltCode ? 1 : 0; }
// The AO runtime counts the ranges from 1, the smallest first.
constexpr u32 rangeIndexOf(u32 rangeCode) { return (rangeCode + 1) / 2; }

bool isOffsetWithin(const tCalibrationLimit& limit, f64 volts) {
  return isStrictlyWithin(volts, -limit.offsetLimit, limit.offsetLimit);
}

bool isGainWithin(const tCalibrationLimit& limit, f64 gain) {
  // The limit is in percent around a gain of 1. The test for a negative gain matters once the
  // margin exceeds 1.
  const f64 margin = limit.gainLimit * kPercent;
  return gain >= 0 && isStrictlyWithin(gain, 1 - margin, 1 + margin);
}

}  // namespace

// The new words are worked out afresh and not from the present ones, so an output has to run on
// these defaults while it is measured for an adjustment.
void tLarxCalibrator::resetAOConstants(tStatus2& status) {
  if (!isReadyForAO(status)) return;
  _calibrationMap->setArea(tMap::kWorkingArea);
  for (const u32 code : {kTenthVoltCode, kOneVoltCode, kTenVoltCode}) {
    for (u32 channel = 0; channel < _caps->aoCaps->aoChannelCount; ++channel) {
      writeConstant(tMap::kOutput, tMap::kGain, channel, code, aoRecord().defaultGain, status);
      writeConstant(tMap::kOutput, tMap::kOffset, channel, code, aoRecord().defaultOffset, status);
    }
  }
}

void tLarxCalibrator::selfCalibrateAO(tStatus2& status) {
  if (!isReadyForAO(status)) return;
  const tWorkArray<i32> buffer(aiRecord().measurementSampleCount, status);
  resetAOConstants(status);
  // The defaults are set once, before the adjusting pass; setting them again before the verifying
  // one would discard the words it is to check.
  for (const tPass pass : {tPass::kAdjust, tPass::kVerify}) {
    for (u32 channel = 0; channel < _caps->aoCaps->aoChannelCount; ++channel) {
      for (const u32 code : {kTenVoltCode, kOneVoltCode, kTenthVoltCode}) {
        calibrateOutput(channel, code, pass, buffer.span(), status);
      }
    }
  }
}

void tLarxCalibrator::calibrateOutput(u32 channel, u32 rangeCode, tPass pass, std::span<i32> buffer, tStatus2& status) {
  const f64 volts = pass == tPass::kAdjust ? kAdjustVolts : kVerifyVolts;
  // The level is given in counts of the DAC, which needs only 0.8 of the wanted voltage: 4 V for
  // an output of 5 V.
  const i32 level = truncateTo<i32>(scaleForGain(static_cast<f32>(volts * kDACScaleF32), kTenVoltCode));
  const f64 low = loopBack(channel, -level, rangeCode, buffer, status);
  const f64 high = loopBack(channel, level, rangeCode, buffer, status);
  // After a failed loop back the readings mean nothing, and no limit error should be raised for
  // them.
  if (status.isFatal()) return;

  // With 5 V, readings of -4.98 and 5.04 give a slope of 10.02 / 10 = 1.002 and an offset of 5.01
  // - 4.98 = 0.03 V. On the 1 V range the slope is near 0.1, and dividing by the range factor
  // brings the gain back to about 1.
  const f64 slope = (high - low) / (2 * volts);
  const auto offset = static_cast<f32>(slope * volts + low);
  const auto gain = static_cast<f32>(slope / rangeFactor(rangeCode));
  const auto limit = findLimit(aoRecord(), pass, limitKeyOf(rangeCode));

  if (!isOffsetWithin(limit, offset)) {
    return kOrigin.raiseWith(status, kErrorAOOffsetOutOfLimits, {{kUsageOutputChannel, channel}});
  }
  if (pass == tPass::kAdjust) writeAOOffset(channel, rangeCode, -offset * kDACScale, status);

  if (!isGainWithin(limit, gain)) {
    return kOrigin.raiseWith(status, kErrorAOGainOutOfLimits, {{kUsageOutputChannel, f64(channel)}});
  }
  if (pass == tPass::kAdjust) {
    // The word is the reciprocal of the error: an output that is 0.2 % too high gets the neutral
    // gain divided by 1.002.
    writeConstant(tMap::kOutput, tMap::kGain, channel, rangeCode, roundTo<u32>(f32{kNeutralGain} / gain), status);
  }
}

// The output keeps its level after the generation has stopped, and the first input reads it, in volts.
f64 tLarxCalibrator::loopBack(u32 channel, i32 level, u32 rangeCode, std::span<i32> buffer, tStatus2& status) {
  using tRuntime = tAIRuntimeManagerLarx;
  constexpr u32 kFieldCValue = 1;
  constexpr u32 kFieldBValue = 0;

  _aoRuntime->outputLevel(channel, level, aoRecord().measurementRate, rangeIndexOf(rangeCode), kFieldCValue,
                          kFieldBValue, status);
  const tInputReaderLarx reader(*_aiRuntime, aiRecord().measurementRate, 0);
  // The input stays on ±10 V for every output range, because averageSamples converts for that
  // range. The source, not the reader's channel, selects the output.
  reader.acquire(buffer, tRuntime::kOnCalibrationSource, kTenVoltIndex, tRuntime::kFirstOutput + channel, status);
  return averageSamples(buffer, status) * kLoopBackCorrection;
}

void tLarxCalibrator::adjustAO(u32 channel, f64 x1, f64 y1, f64 x2, f64 y2, u32 rangeCode, tStatus2& status) {
  if (!isReadyForAO(status)) return;
  // x is the voltage asked for and y the one measured, both at the output, so no range factor is
  // needed here. x1 and x2 must differ.
  const f64 gain = (y1 - y2) / (x1 - x2);
  const f64 offset = y1 - gain * x1;
  const auto limit = findLimit(aoRecord(), tPass::kAdjust, limitKeyOf(rangeCode));
  const auto fail = [&](i32 code) { kOrigin.raiseWith(status, code, {{kUsageOutputChannel, f64(channel)}}); };

  // Only the working area has a shadow: an address in the other would go straight to the chip.
  _calibrationMap->setArea(tMap::kWorkingArea);
  if (!isOffsetWithin(limit, offset)) return fail(kErrorAOOffsetOutOfLimits);
  writeAOOffset(channel, rangeCode, -offset * kDACScaleF32, status);
  if (!isGainWithin(limit, gain)) return fail(kErrorAOGainOutOfLimits);
  writeConstant(tMap::kOutput, tMap::kGain, channel, rangeCode, roundTo<u32>(kNeutralGain / gain), status);
  // One flag stands for all outputs and ranges, so storeResults commits the whole block of output
  // constants.
  if (status.isNotFatal()) _adjusted.ao = true;
}

// The correction is in volts at the output, times kDACScale.
void tLarxCalibrator::writeAOOffset(u32 channel, u32 rangeCode, f64 correction, tStatus2& status) {
  // The word acts ahead of the range's attenuation, so the correction is scaled up: -0.0024 V on
  // the 1 V range becomes -0.024 V in terms of ±10 V.
  const f64 word = scaleForGain(static_cast<f32>(correction / rangeFactor(rangeCode)), kTenVoltCode);
  writeConstant(tMap::kOutput, tMap::kOffset, channel, rangeCode, roundTo<u32>(word), status);
}

}  // namespace nKTVIBR100
