/*
 * Works out the offset and gain words of the inputs, either against the references stored on the
 * board or against a voltage applied from outside. Both ways reset the converters, calibrate the
 * offsets of the ranges with codes 3 to 8, measure the gain on two of them and copy it to the
 * others. The words go into the shadow of the working area. A self-calibration repeats the
 * measurements in a second pass that writes nothing and only checks limits.
 */
#include <bit>

#include "calibration/larx/tAIRuntimeManagerLarx.h"
#include "calibration/larx/tCalibrationLibLarx.h"
#include "calibration/larx/tEEPROMLarxRuntimeManager.h"
#include "calibration/larx/tFPGAUpdatorLarxRuntimeManager.h"
#include "calibration/larx/tLarxCalibrator.h"
#include "primitives/larx/tEEPROMCalMapLarx.h"

namespace nKTVIBR100 {
namespace {

using tMap = tEEPROMCalMapLarx;

constexpr u32 kLastAICode = 8;
// The more sensitive of the two ranges behind the attenuator.
constexpr u32 kAttenuatedCode = 4;

// The limits are listed from the smallest range up, and the codes run the other way.
constexpr u32 limitKeyOf(u32 rangeCode) {
  // Code 8, the smallest range, gets key 3, and code 3, the largest, gets key 8.
  constexpr u32 kKeyPlusCode = 11;
  return kKeyPlusCode - rangeCode;
}

}  // namespace

void tLarxCalibrator::selfCalibrateAI(tStatus2& status) {
  if (status.isFatal()) return;
  _calibrationMap->setArea(tMap::kWorkingArea);
  const f32 reference = readStoredReference(_calibrationMap->getReferenceAddress(), status);
  const f32 secondReference = hasSecondReference() ? readStoredReference(tMap::kSecondReferenceAddress, status) : 0;

  resetConverters(status);
  // The adjusting pass must come first: the verifying one measures with the words it has left
  // behind and holds the results against limits of its own.
  for (const tPass pass : {tPass::kAdjust, tPass::kVerify}) {
    calibrateInputs(reference, secondReference, tAIRuntimeManagerLarx::kOnCalibrationSource, pass, status);
  }
  spreadGains(status);
}

void tLarxCalibrator::adjustAI(f64 referenceVolts, tStatus2& status) {
  if (!isReady(status)) return;
  // This refusal comes before any constant is touched, so _adjusted.ai keeps the result of an
  // earlier attempt.
  if (!isUsableForAdjustment(aiRecord(), referenceVolts)) return kOrigin.raise(status, kErrorReferenceOutOfRange);

  resetConverters(status);
  // The applied voltage is the same for all channels, hence no second reference.
  calibrateInputs(static_cast<f32>(referenceVolts), 0, tAIRuntimeManagerLarx::kOnInput, tPass::kAdjust, status);
  spreadGains(status);
  // A failed attempt has overwritten the constants of an earlier one.
  _adjusted.ai = status.isNotFatal();
}

f32 tLarxCalibrator::readStoredReference(u32 address, tStatus2& status) {
  // The value is returned even when it is implausible, but the status is fatal by then and the
  // measuring steps do nothing.
  const auto volts = std::bit_cast<f32>(_eeprom->readU32(address, kNotForced, status));
  if (!isPlausibleReference(aiRecord(), volts)) kOrigin.raise(status, kErrorStoredReferenceInvalid);
  return volts;
}

void tLarxCalibrator::resetConverters(tStatus2& status) {
  if (status.isFatal()) return;
  const f64 rate = aiRecord().measurementRate;
  _calibrationLib->setSampleRate(rate);
  _calibrationLib->setSampleCount(aiRecord().measurementSampleCount, status);
  _fpgaUpdator->pulseReset(status);
  if (status.isFatal()) return;
  // The settling time depends on the sample rate, and it has to pass before the first acquisition
  // after the reset.
  const u32 settleTime = nKTVIBCAPS100::computeSettleTimeMicroseconds(*_caps->aiCaps->converter, rate);
  waitNineEighths(settleTime / 8, kMicroseconds);
}

// The reference fits only the ranges from ±10 V up, so the gain is measured once with the attenuator and once without.
void tLarxCalibrator::calibrateInputs(f32 reference, f32 secondReference, u32 inputMode, tPass pass, tStatus2& status) {
  // Offsets must come before gains: when adjusting, calibrateOffset also puts the default gain
  // into its range and would wipe out a measured one.
  for (u32 code = kFirstAICode; code <= kLastAICode; ++code) calibrateOffset(code, pass, status);
  for (const u32 code : {kTenVoltCode, kAttenuatedCode}) {
    calibrateGain(code, reference, inputMode, pass, status, secondReference);
  }
}

// Codes 3, 6, 7 and 8 still have the default gain from calibrateOffset until this runs. Code 3
// takes the gain of code 4, the others that of code 5. The map must still be on the working area,
// where calibrateGain leaves it.
void tLarxCalibrator::spreadGains(tStatus2& status) {
  for (u32 channel = 0; channel < inputCount(); ++channel) {
    copyConstant(tMap::kInput, tMap::kGain, channel, kAttenuatedCode, kFirstAICode, status);
    for (u32 code = kTenVoltCode + 1; code <= kLastAICode; ++code) {
      copyConstant(tMap::kInput, tMap::kGain, channel, kTenVoltCode, code, status);
    }
  }
}

void tLarxCalibrator::calibrateOffset(u32 rangeCode, tPass pass, tStatus2& status) {
  if (status.isFatal()) return;
  const u32 rangeIndex = rangeCode - kFirstAICode;
  const auto limit = findLimit(aiRecord(), pass, limitKeyOf(rangeCode));
  // Does nothing when verifying, so that pass measures with the adjusted words in place.
  const auto write = [&](u32 kind, u32 channel, u32 word) {
    if (pass == tPass::kAdjust) writeConstant(tMap::kInput, kind, channel, rangeCode, word, status);
  };

  _calibrationMap->setArea(tMap::kWorkingArea);
  // The correction is worked out from default words, so what an earlier calibration left must be
  // gone from every channel before the first measurement.
  for (u32 channel = 0; channel < inputCount(); ++channel) {
    write(tMap::kGain, channel, aiRecord().defaultGain);
    write(tMap::kOffset, channel, aiRecord().defaultOffset);
  }
  for (u32 channel = 0; channel < inputCount(); ++channel) {
    const i32 offset = _calibrationLib->computeOffsetCorrection(channel, rangeIndex, status);
    // A word beyond the limit is not written: this channel and the ones after it keep the
    // defaults.
    if (!isOffsetWordWithin(limit, offset)) {
      return kOrigin.raiseWith(status, kErrorAIOffsetOutOfLimits, {{kUsageInputChannel, channel}});
    }
    // A negative offset keeps its two's complement bits: -3 is stored as 0xFFFFFFFD.
    write(tMap::kOffset, channel, static_cast<u32>(offset));
  }
  // The board takes the last channel's new word only with another acquisition.
  _calibrationLib->computeOffsetCorrection(inputCount() - 1, rangeIndex, status);
}

void tLarxCalibrator::calibrateGain(u32 rangeCode, f32 reference, u32 inputMode, tPass pass, tStatus2& status,
                                    f32 secondReference) {
  if (status.isFatal()) return;
  const u32 rangeIndex = rangeCode - kFirstAICode;
  const auto limit = findLimit(aiRecord(), pass, limitKeyOf(rangeCode));
  const u32 nominal = aiRecord().defaultGain;
  const auto write = [&](u32 channel, u32 word) {
    if (pass == tPass::kAdjust) writeConstant(tMap::kInput, tMap::kGain, channel, rangeCode, word, status);
  };

  _calibrationMap->setArea(tMap::kWorkingArea);
  for (u32 channel = 0; channel < inputCount(); ++channel) write(channel, nominal);
  for (u32 channel = 0; channel < inputCount(); ++channel) {
    // This overwrites the parameter, so channel 2 and those after it use the second reference. It
    // relies on the channels being taken in ascending order.
    if (channel == kSecondPairChannel && secondReference != 0) reference = secondReference;
    // The voltage as it arrives after the range's attenuation: 5 V is expected as 5 V at code 5,
    // but as 1.58 V at code 4.
    const f64 expected = scaleForGain(reference, rangeCode);
    const f64 gain = _calibrationLib->computeGainCorrection(channel, expected, inputMode, rangeIndex, nominal, status);
    // The limit lies around the nominal word in both passes, and is checked before the gain is
    // rounded to an unsigned word.
    if (!isGainWordWithin(limit, gain, nominal)) {
      return kOrigin.raiseWith(status, kErrorAIGainOutOfLimits, {{kUsageInputChannel, channel}});
    }
    write(channel, roundTo<u32>(gain));
  }
  // As after the offsets.
  _calibrationLib->computeOffsetCorrection(inputCount() - 1, rangeIndex, status);
}

}  // namespace nKTVIBR100
