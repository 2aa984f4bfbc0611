#include "calibration/qenx/tCalibrationManagerQenx.h"

#include <ctime>

#include "calibration/qenx/iBoardCalibratorQenx.h"
#include "calibration/qenx/tAIRuntimeManagerQenx.h"
#include "calibration/qenx/tCalibrationMeasurementQenx.h"
#include "calibration/qenx/tEEPROMQenxRuntimeManager.h"
#include "calibration/qenx/tFPGAUpdatorQenxRuntimeManager.h"
#include "core/tModuleStatic.h"
#include "core/tSSTimeAbsolute.h"
#include "primitives/qenx/tEEPROMCalMapQenx.h"

namespace nKTVIBR100 {
namespace {

constexpr tOrigin kOrigin = originOfClass(tCalibrationManagerQenx::kClassName);

tRegistered<tCalibrationManagerQenx> registration;

// From the start of 2004, local time, for 36500 days.
bool isPlausibleDate(const tSSTimeAbsolute& date) {
  constexpr int kFirstYear = 2004;
  constexpr int kYearZeroOfTm = 1900;
  constexpr u64 kLengthInSeconds = u64{36500} * 24 * 60 * 60;

  std::tm firstDay{};
  firstDay.tm_year = kFirstYear - kYearZeroOfTm;
  firstDay.tm_mday = 1;
  const tSSTimeAbsolute start(static_cast<i32>(std::mktime(&firstDay)), tSSTimeAbsolute::tEpoch::k1970,
                              tSSTimeAbsolute::tUnit::kSeconds);
  const auto secondsOf = [](const tSSTimeAbsolute& time) {
    return time.toCount(tSSTimeAbsolute::tUnit::kSeconds, tSSTimeAbsolute::tRounding::kNearest);
  };
  return secondsOf(date) >= secondsOf(start) && secondsOf(date) <= secondsOf(start) + kLengthInSeconds;
}

}  // namespace

tCalibrationManagerQenx::tCalibrationManagerQenx() : tBrokerClass(kOrigin) {}

tCalibrationManagerQenx::tCalibrationManagerQenx(const tGUID& device, const nKTVIBCAPS100::tCaps* caps,
                                                 iEEPROMCalMap* calibrationMap, const nKTWUL120::iDriverProxy* proxy,
                                                 tStatus2& status)
    : tBrokerClass(kOrigin, device, caps, calibrationMap, proxy, status) {}

tCalibrationManagerQenx::~tCalibrationManagerQenx() {
  tStatus2 dropped;
  if (hasDevice()) _driverProxy->control(kDriverControlReloadCalibration, nullptr, nullptr, dropped);
  destroyHelpers();
}

tSSTimeValue tCalibrationManagerQenx::getLastCalibrationDateAndTime(tCalibrationArea area, tStatus2& status) const {
  const tSSTimeValue date = readTimeStamp(area, status);
  if (!isPlausibleDate(tSSTimeAbsolute(date))) {
    const bool isSelf = area == nKTCAL100::kSelfCalibrationArea;
    kOrigin.raise(status, isSelf ? kErrorSelfCalibrationDateInvalid : kErrorExternalCalibrationDateInvalid);
  }
  return date;
}

f64 tCalibrationManagerQenx::getLastCalibrationTemperature(tCalibrationArea /*area*/, tStatus2& status) const {
  kOrigin.raise(status, kErrorNoTemperatureSensor);
  return 0;
}

u32 tCalibrationManagerQenx::getUserDefinedInfoMaxSize(tStatus2& status) {
  return status.isFatal() ? 0 : tCalibrationManager::getUserDefinedInfoMaxSize(status);
}

void tCalibrationManagerQenx::restoreLastExternalCalibrationConstants(tStatus2& status) {
  withEEPROM(status, [&] {
    createIfMissing(_fpgaUpdator, status, _hostName, _device);
    if (!_fpgaUpdator) return;
    _fpgaUpdator->open(status);
    std::array<u8, tEEPROMCalMapQenx::kConstantsSize> constants{};
    copyExternalArea(constants, status);
    if (status.isNotFatal()) {
      if (!hasTrialConstants()) loadExternalConstants(status);
      // The copy is whole, whatever became of the FPGA.
      runAnyway(status, [&](tStatus2& own) { _eeprom->writeChecksum(kChecksumAddress, own); });
    }
  });
  if (_fpgaUpdator) runAnyway(status, [&](tStatus2& own) { _fpgaUpdator->close(own); });
}

void tCalibrationManagerQenx::adjustAI(f64 referenceVolts, tStatus2& status) {
  adjust(status, [&] {
    _aiRuntime->prepare(status);
    _fpgaUpdator->open(status);
    _calibrator->adjustAI(referenceVolts, status);
    noteAdjustment(status);
    runAnyway(status, [&](tStatus2& own) { _aiRuntime->unprepare(own); });
    runAnyway(status, [&](tStatus2& own) { _fpgaUpdator->close(own); });
  });
}

std::unique_ptr<tEEPROMRuntimeManager> tCalibrationManagerQenx::makeEEPROM(tStatus2& status) const {
  return make<tEEPROMQenxRuntimeManager>(&status.code(), _hostName, _device, status);
}

void tCalibrationManagerQenx::createFamilyHelpers(bool externalCalibration, tStatus2& status) {
  createIfMissing(_aiRuntime, status, _hostName, _device, _caps, externalCalibration);
  createIfMissing(_fpgaUpdator, status, _hostName, _device);
  createIfMissing(_measurement, status, _aiRuntime.get());
  if (_calibrator) return;
  _calibrator = createBoardCalibratorByName<iBoardCalibratorQenx>(status);
  if (!_calibrator) return;
  _calibrator->initialize(static_cast<tEEPROMQenxRuntimeManager*>(_eeprom.get()), _fpgaUpdator.get(), _aiRuntime.get(),
                          _measurement.get(), _calibrationMap, _caps, status);
}

void tCalibrationManagerQenx::destroyFamilyHelpers() {
  _aiRuntime.reset();
  _fpgaUpdator.reset();
  _measurement.reset();
  _calibrator.reset();
}

void tCalibrationManagerQenx::runSelfCalibration(tStatus2& status) {
  _aiRuntime->prepare(status);
  _fpgaUpdator->open(status);
  _eeprom->open(status);
  withRoutesHeld(status, [&] {
    _calibrator->selfCalibrate(status);
    storeResults(false, status);
    runAnyway(status, [&](tStatus2& own) { _eeprom->close(own); });
    runAnyway(status, [&](tStatus2& own) { _fpgaUpdator->close(own); });
    runAnyway(status, [&](tStatus2& own) { _aiRuntime->unprepare(own); });
  });
}

void tCalibrationManagerQenx::finishExternalCalibration(bool store, tStatus2& status) {
  // Storing measures the board's reference.
  tStatus2 inputs;
  _aiRuntime->prepare(inputs);
  if (store) storeResults(true, status);
  runAnyway(inputs, [&](tStatus2& own) { _aiRuntime->unprepare(own); });
  status.merge(inputs);
}

void tCalibrationManagerQenx::storeResults(bool external, tStatus2& status) {
  constexpr f32 kNoTemperature = 0;
  const u64 now = getCurrentCalibrationTimeStamp();
  _calibrator->storeResults(static_cast<u32>(now), static_cast<u32>(now >> 32), kNoTemperature, external, status);
}

void tCalibrationManagerQenx::loadExternalConstants(tStatus2& status) {
  _calibrationMap->setArea(iEEPROMCalMap::kExternalArea);
  for (u32 channel = 0; channel < _caps->aiCaps->aiChannelCount; ++channel) {
    const auto read = [&](u32 kind) {
      const u32 address = _calibrationMap->getConstantAddress(iEEPROMCalMap::kInput, kind, channel,
                                                              tEEPROMCalMapQenx::kRangeCode, status);
      return _eeprom->readU32(address, kNotForced, status);
    };
    const u32 gain = read(iEEPROMCalMap::kGain);
    const u32 offset = read(iEEPROMCalMap::kOffset);
    _fpgaUpdator->writeGain(channel, gain, status);
    _fpgaUpdator->writeOffset(channel, offset, status);
  }
}

}  // namespace nKTVIBR100
