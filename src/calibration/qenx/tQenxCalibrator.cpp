#include <bit>

#include "calibration/calibrationArithmetic.h"
#include "calibration/qenx/iBoardCalibratorQenx.h"
#include "calibration/qenx/inputReaders.h"
#include "calibration/qenx/tCalibrationMeasurementQenx.h"
#include "calibration/qenx/tEEPROMQenxRuntimeManager.h"
#include "calibration/qenx/tFPGAUpdatorQenxRuntimeManager.h"
#include "core/tModuleStatic.h"
#include "core/textFields.h"
#include "primitives/qenx/tEEPROMCalMapQenx.h"

namespace nKTVIBR100 {
namespace {

using tMap = tEEPROMCalMapQenx;
using tRuntime = tAIRuntimeManagerQenx;

constexpr tOrigin kOrigin{kComponentName, "tQenxCalibrator"};

constexpr u32 kTenVoltLimitKey = 6;
constexpr f32 kNominalReferenceVolts = 5;

}  // namespace

class tQenxCalibrator final : public tBrokerClass<tQenxCalibrator, iBoardCalibratorQenx> {
 public:
  static constexpr const char* kClassName = "nKTVIBR100::tQenxCalibrator";

  void initialize(tEEPROMQenxRuntimeManager* eeprom, tFPGAUpdatorQenxRuntimeManager* fpgaUpdator, tRuntime* aiRuntime,
                  tCalibrationMeasurementQenx* measurement, iEEPROMCalMap* calibrationMap,
                  const nKTVIBCAPS100::tCaps* caps, tStatus2& status) override;
  void selfCalibrate(tStatus2& status) override;
  void adjustAI(f64 referenceVolts, tStatus2& status) override;
  void storeResults(u32 timeStampLow, u32 timeStampHigh, f32 temperature, bool external, tStatus2& status) override;

 private:
  const nKTVIBCAPS100::tAICalibrationCaps& record() const { return *_caps->calibrationCaps->aiCalibration; }
  u32 channelCount() const { return _caps->aiCaps->aiChannelCount; }

  bool isReady(tStatus2& status) const;
  void prepareMeasurements(u32 area, tStatus2& status);
  void calibrateChannels(f64 expected, u32 inputMode, tPass pass, tStatus2& status);
  f32 measureReference(u32 channel, u32 count, f64 rate, tStatus2& status);
  void storeArea(u32 area, u64 timeStamp, f32 temperature, tStatus2& status);
  void storeHeader(tStatus2& status);

  tEEPROMQenxRuntimeManager* _eeprom = nullptr;
  tFPGAUpdatorQenxRuntimeManager* _fpgaUpdator = nullptr;
  tRuntime* _aiRuntime = nullptr;
  tCalibrationMeasurementQenx* _measurement = nullptr;
  iEEPROMCalMap* _calibrationMap = nullptr;
  const nKTVIBCAPS100::tCaps* _caps = nullptr;
};

static tRegistered<iBoardCalibratorQenx, tQenxCalibrator> registrations;

void tQenxCalibrator::initialize(tEEPROMQenxRuntimeManager* eeprom, tFPGAUpdatorQenxRuntimeManager* fpgaUpdator,
                                 tRuntime* aiRuntime, tCalibrationMeasurementQenx* measurement,
                                 iEEPROMCalMap* calibrationMap, const nKTVIBCAPS100::tCaps* caps, tStatus2& status) {
  if (status.isFatal()) return;
  if (!eeprom || !fpgaUpdator || !aiRuntime || !measurement || !calibrationMap) {
    return kOrigin.raise(status, kErrorNullPointer);
  }
  _eeprom = eeprom;
  _fpgaUpdator = fpgaUpdator;
  _aiRuntime = aiRuntime;
  _measurement = measurement;
  _calibrationMap = calibrationMap;
  _caps = caps;
}

bool tQenxCalibrator::isReady(tStatus2& status) const {
  if (_caps == nullptr) kOrigin.raise(status, kErrorNullPointer);
  return status.isNotFatal();
}

void tQenxCalibrator::selfCalibrate(tStatus2& status) {
  if (!isReady(status)) return;
  prepareMeasurements(tMap::kWorkingArea, status);

  // A board that has never had an external calibration does not know its reference.
  auto reference = std::bit_cast<f32>(_eeprom->readU32(_calibrationMap->getReferenceAddress(), status));
  if (!isPlausibleReference(record(), reference)) reference = kNominalReferenceVolts;
  const f64 expected = voltsToCounts(reference, tInputReaderQenx::kConverterBits);

  _fpgaUpdator->sendCommand260(status);
  for (const tPass pass : {tPass::kAdjust, tPass::kVerify}) {
    calibrateChannels(expected, tRuntime::kOnCalibrationSource, pass, status);
    _measurement->discardRead(channelCount() - 1, status);
  }
}

void tQenxCalibrator::adjustAI(f64 referenceVolts, tStatus2& status) {
  if (!isReady(status)) return;
  if (!isUsableForAdjustment(record(), referenceVolts)) return kOrigin.raise(status, kErrorReferenceOutOfRange);
  prepareMeasurements(tMap::kExternalArea, status);
  const auto expected = static_cast<f32>(voltsToCounts(referenceVolts, tInputReaderQenx::kConverterBits));

  _fpgaUpdator->sendCommand260(status);
  calibrateChannels(expected, tRuntime::kOnInput, tPass::kAdjust, status);
}

void tQenxCalibrator::prepareMeasurements(u32 area, tStatus2& status) {
  _calibrationMap->setArea(area);
  _measurement->setSampleRate(record().measurementRate, status);
  _measurement->setSampleCount(record().measurementSampleCount, status);
}

// The offset comes first, so that the gain is measured through it.
void tQenxCalibrator::calibrateChannels(f64 expected, u32 inputMode, tPass pass, tStatus2& status) {
  const auto limit = findLimit(record(), pass, kTenVoltLimitKey);
  const u32 nominal = record().defaultGain;

  for (u32 channel = 0; channel < channelCount() && status.isNotFatal(); ++channel) {
    const auto fail = [&](i32 code) { kOrigin.raiseWith(status, code, {{kUsageInputChannel, f64(channel)}}); };

    const i32 offset = _measurement->measureOffset(channel, status);
    if (!isOffsetWordWithin(limit, offset)) return fail(kErrorAIOffsetOutOfLimits);
    if (pass == tPass::kAdjust) _fpgaUpdator->writeOffset(channel, static_cast<u32>(offset), status);

    const f64 gain = _measurement->measureGain(channel, expected, inputMode, nominal, status);
    if (!isGainWordWithin(limit, gain, nominal)) return fail(kErrorAIGainOutOfLimits);
    if (pass == tPass::kAdjust) _fpgaUpdator->writeGain(channel, roundTo<u32>(gain), status);
  }
}

f32 tQenxCalibrator::measureReference(u32 channel, u32 count, f64 rate, tStatus2& status) {
  constexpr f64 kLeadInRate = 1000;
  constexpr f64 kVoltsPerCount = 10 * 0x1p-23;

  const tWorkArray<i32> samples(count, status);
  // The runtime passes on only a rate and a count that differ from the last, so these make it set both afresh.
  _aiRuntime->configure(channel, kLeadInRate, 0, tRuntime::kOnCalibrationSource, tRuntime::kReference, status);
  const tInputReaderQenx reader(*_aiRuntime, rate, channel);
  if (!reader.acquire(samples.span(), tRuntime::kOnCalibrationSource, tRuntime::kReference, status)) return 0;

  const f64 counts = meanOf(samples.span(), [](i32 sample) { return sample >> tInputReaderQenx::kCountShift; });
  const auto volts = static_cast<f32>(counts * kVoltsPerCount);
  if (isPlausibleReference(record(), volts)) return volts;
  kOrigin.raise(status, kErrorReferenceOutOfRange);
  return 0;
}

void tQenxCalibrator::storeResults(u32 timeStampLow, u32 timeStampHigh, f32 temperature, bool external,
                                   tStatus2& status) {
  if (!isReady(status)) return;
  const u64 timeStamp = u64{timeStampHigh} << std::numeric_limits<u32>::digits | timeStampLow;

  _fpgaUpdator->open(status);
  if (external) {
    // Before the first write, so that a reference that has gone bad leaves the EEPROM as it was.
    _calibrationMap->setArea(tMap::kExternalArea);
    const f32 reference = measureReference(0, record().measurementSampleCount, record().measurementRate, status);
    _eeprom->writeU32(_calibrationMap->getReferenceAddress(), std::bit_cast<u32>(reference), status);
  }
  storeArea(tMap::kWorkingArea, timeStamp, temperature, status);
  if (external) {
    storeArea(tMap::kExternalArea, timeStamp, temperature, status);
    storeHeader(status);
  }
  _eeprom->writeChecksum(kChecksumAddress, status);
  runAnyway(status, [&](tStatus2& own) { _fpgaUpdator->close(own); });
}

void tQenxCalibrator::storeArea(u32 area, u64 timeStamp, f32 temperature, tStatus2& status) {
  _calibrationMap->setArea(area);
  _eeprom->writeBlock(_calibrationMap->getTimestampAddress(), toLittleEndian(timeStamp), status);
  _eeprom->writeU32(_calibrationMap->getTemperatureAddress(), truncateTo<u32>(temperature), status);

  for (u32 channel = 0; channel < channelCount(); ++channel) {
    const auto addressOf = [&](u32 kind) {
      return _calibrationMap->getConstantAddress(tMap::kInput, kind, channel, tMap::kRangeCode, status);
    };
    const u32 gain = _fpgaUpdator->readGain(channel, status);
    const u32 offset = _fpgaUpdator->readOffset(channel, status);
    _eeprom->writeU32(addressOf(tMap::kGain), gain, status);
    _eeprom->writeU32(addressOf(tMap::kOffset), offset, status);
  }
}

void tQenxCalibrator::storeHeader(tStatus2& status) {
  _eeprom->writeBlock(tMap::kFactoryPasswordAddress, getDefaultSecondPasswordField(), status);
  _eeprom->writeU16(tMap::kReferencePointerAddress, tMap::kReferenceAddress, status);
  _eeprom->writeU16(tMap::kExternalAreaPointerAddress, tMap::kExternalAreaBase, status);
  _eeprom->writeU8(tMap::kFormatVersionAddress, tMap::kFormatVersion, status);
}

}  // namespace nKTVIBR100
