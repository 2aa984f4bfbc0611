/*
 * Runs the self-calibration of a board and moves finished constants from the EEPROM's shadow to
 * the chip. initialize has to come first, then a self-calibration or some adjustments, and
 * storeResults last. The measuring steps write their words through writeConstant into the working
 * area, and _adjusted remembers which parts an external calibration may commit. The conversions
 * between volts and counts that the input and output steps share are here too.
 */
#include "calibration/larx/tLarxCalibrator.h"

#include <bit>
#include <cmath>

#include "calibration/larx/inputReaders.h"
#include "calibration/larx/tEEPROMLarxRuntimeManager.h"
#include "calibration/tWorkArray.h"
#include "core/tModuleStatic.h"
#include "core/textFields.h"
#include "primitives/larx/tEEPROMCalMapLarx.h"

namespace nKTVIBR100 {
namespace {

using tMap = tEEPROMCalMapLarx;
using tRuntime = tAIRuntimeManagerLarx;

tRegistered<iBoardCalibratorLarx, tLarxCalibrator> registrations;

}  // namespace

// The pointers are borrowed and stored unexamined; isReady finds a null one when a calibration
// starts. After a fatal status they stay as they were.
void tLarxCalibrator::initialize(tEEPROMLarxRuntimeManager* eeprom, tFPGAUpdatorLarxRuntimeManager* fpgaUpdator,
                                 tAIRuntimeManagerLarx* aiRuntime, tAORuntimeManagerLarx* aoRuntime,
                                 tCalibrationLibLarx* calibrationLib, iEEPROMCalMap* calibrationMap,
                                 const nKTVIBCAPS100::tCaps* caps, tStatus2& status) {
  if (status.isFatal()) return;
  _eeprom = eeprom;
  _fpgaUpdator = fpgaUpdator;
  _aiRuntime = aiRuntime;
  _aoRuntime = aoRuntime;
  _calibrationLib = calibrationLib;
  _calibrationMap = calibrationMap;
  _caps = caps;
}

// A missing AO runtime is no error here, so a board without outputs can still calibrate its
// inputs.
bool tLarxCalibrator::isReady(tStatus2& status) const {
  if (!_eeprom || !_fpgaUpdator || !_aiRuntime || !_calibrationLib || !_calibrationMap || !_caps) {
    kOrigin.raise(status, kErrorNullPointer);
  }
  return status.isNotFatal();
}

bool tLarxCalibrator::isReadyForAO(tStatus2& status) const {
  // isReady has to be asked first, because _caps may be dereferenced only after it has been found
  // set.
  if (isReady(status) && (!_aoRuntime || !_caps->aoCaps)) kOrigin.raise(status, kErrorNullPointer);
  return status.isNotFatal();
}

void tLarxCalibrator::selfCalibrate(tStatus2& status) {
  if (!isReady(status)) return;
  // A cancelled external calibration may have left its trim there.
  _eeprom->reloadShadow(status);
  // Inputs before outputs: the outputs are measured by looping them back into the first input, so
  // an error left in that input would end up in their constants.
  selfCalibrateAI(status);
  if (_caps->aoCaps != nullptr) selfCalibrateAO(status);
}

f64 tLarxCalibrator::rangeFactor(u32 rangeCode) {
  // By range code. There is no range 0 or 2.
  constexpr f64 kFactors[] = {1, 0.01, 1, 0.1, 0.31622776601683794, 1, 3.1622776601683795, 10, 31.622776601683793};
  return rangeCode < std::size(kFactors) ? kFactors[rangeCode] : 1;
}

f64 tLarxCalibrator::scaleForGain(f32 volts, u32 rangeCode) const {
  return voltsToCounts(rangeFactor(rangeCode) * volts, _caps->aiCaps->converter->resolution);
}

f64 tLarxCalibrator::rawToVolts(f64 counts) const {
  // The converter reaches twice as far as the range.
  constexpr f64 kSpanVolts = 40;
  // With a resolution of 24, 4194304 counts give 4194304 * 40 / 2^24 = 10 V. The cast comes before
  // the minus so that a signed number is negated.
  return std::ldexp(counts * kSpanVolts, -static_cast<int>(_caps->aiCaps->converter->resolution));
}

f64 tLarxCalibrator::averageSamples(std::span<const i32> samples, tStatus2& status) const {
  // After a failure the buffer may hold no samples, so it is not read.
  if (status.isFatal()) return 0;
  return rawToVolts(meanOf(samples, [](i32 sample) { return sample >> tInputReaderLarx::kCountShift; }));
}

void tLarxCalibrator::writeConstant(u32 direction, u32 kind, u32 channel, u32 rangeCode, u32 word, tStatus2& status) {
  // The address depends on the area last selected with setArea, so callers must have selected the
  // working area.
  const u32 address = _calibrationMap->getConstantAddress(direction, kind, channel, rangeCode, status);
  _eeprom->writeU32(address, word, kNotForced, status);
}

void tLarxCalibrator::copyConstant(u32 direction, u32 kind, u32 channel, u32 fromCode, u32 toCode, tStatus2& status) {
  const u32 address = _calibrationMap->getConstantAddress(direction, kind, channel, fromCode, status);
  writeConstant(direction, kind, channel, toCode, _eeprom->readU32(address, kNotForced, status), status);
}

f32 tLarxCalibrator::measureReference(u32 channel, u32 count, f64 rate, tStatus2& status) {
  const tWorkArray<i32> samples(count, status);
  const tInputReaderLarx reader(*_aiRuntime, rate, channel);
  reader.acquireAndRelease(samples.span(), tRuntime::kOnCalibrationSource, kTenVoltIndex, tRuntime::kReference, status);

  const f64 volts = averageSamples(samples.span(), status);
  // The voltage must be plausible before it is passed on, since recordReferences would make it the
  // standard for later self-calibrations.
  if (isPlausibleReference(aiRecord(), volts)) return static_cast<f32>(volts);
  kOrigin.raise(status, kErrorReferenceOutOfRange);
  return 0;
}

void tLarxCalibrator::storeResults(u64 timeStamp, u32 temperature, bool external, tStatus2& status) {
  constexpr u8 kExternallyCalibrated = 1;
  if (!isReady(status)) return;

  _calibrationMap->setArea(tMap::kWorkingArea);
  // A self-calibration takes the stored references as its standard, so it must not replace them
  // with its own readings.
  if (external && _adjusted.ai) recordReferences(status);
  _eeprom->writeU32(_calibrationMap->getTemperatureAddress(), temperature, kNotForced, status);
  _eeprom->writeBlock(_calibrationMap->getTimestampAddress(), toLittleEndian(timeStamp), kNotForced, status);
  // Stops a failed measurement or write before the commits and the checksum.
  if (status.isFatal()) return;

  if (external) {
    // The map stays on this area after the call, so the calibration methods select the working
    // area again before they look up an address.
    _calibrationMap->setArea(tMap::kExternalArea);
    commitAdjusted(status);
    _eeprom->writeBlock(tMap::kFactoryPasswordAddress, getDefaultSecondPasswordField(), kForced, status);
    _eeprom->writeU8(tMap::kHeaderAddress, kExternallyCalibrated, kForced, status);
  } else {
    // The external area is left alone, and so keeps the constants of the last external
    // calibration.
    _eeprom->commitShadowRegion(tMap::kWorkingAreaBase, 0, tMap::kAreaSize, status);
  }
  _eeprom->writeChecksum(kChecksumAddress, status);
}

// What the freshly adjusted inputs read for the board's references is what later self-calibrations go by.
void tLarxCalibrator::recordReferences(tStatus2& status) {
  constexpr u32 kSampleCount = 10000;
  constexpr f64 kRate = 204800;
  // The float is stored as its bit pattern, which readStoredReference turns back. 10000 samples at
  // 204800 per second take about 49 ms.
  const auto record = [&](u32 channel, u32 address) {
    const f32 volts = measureReference(channel, kSampleCount, kRate, status);
    _eeprom->writeU32(address, std::bit_cast<u32>(volts), kNotForced, status);
  };

  record(0, _calibrationMap->getReferenceAddress());
  // This one lies outside the shadow, and so is the first thing to reach the chip.
  if (hasSecondReference()) record(kSecondPairChannel, tMap::kSecondReferenceAddress);
}

void tLarxCalibrator::commitAdjusted(tStatus2& status) {
  constexpr u32 kOutputCount = 2;
  // Both areas have the same layout, so one offset serves for both, and they end up with the same
  // values.
  const auto commit = [&](u32 offset, u32 length) {
    _eeprom->commitShadowRegion(tMap::kExternalAreaBase, offset, length, status);
    _eeprom->commitShadowRegion(tMap::kWorkingAreaBase, offset, length, status);
  };

  // Parts without a flag are left out, because the shadow may hold the words of a failed attempt
  // there.
  if (_adjusted.ai) {
    commit(tMap::kAIConstantsOffset, tMap::kAIChannelSize * inputCount());
    // The second reference is not committed, since it was written past the shadow.
    commit(tMap::kReferenceOffset, sizeof(f32));
  }
  if (_adjusted.ao) commit(tMap::kAOConstantsOffset, tMap::kAOChannelSize * kOutputCount);
  if (_adjusted.timebase) commit(tMap::kTimebaseTrimOffset, sizeof(u32));
  commit(tMap::kTimestampOffset, sizeof(u64));
  commit(tMap::kTemperatureOffset, sizeof(u32));
}

}  // namespace nKTVIBR100
