#include "calibration/larx/tCalibrationManagerLarx.h"

#include <cmath>
#include <optional>

#include "calibration/larx/calibrationTemperature.h"
#include "calibration/larx/iBoardCalibratorLarx.h"
#include "calibration/larx/tAIRuntimeManagerLarx.h"
#include "calibration/larx/tAORuntimeManagerLarx.h"
#include "calibration/larx/tCalibrationLibLarx.h"
#include "calibration/larx/tEEPROMLarxRuntimeManager.h"
#include "calibration/larx/tFPGAUpdatorLarxRuntimeManager.h"
#include "core/tModuleStatic.h"
#include "primitives/larx/tEEPROMCalMapLarx.h"

namespace nKTVIBR100 {
namespace {

using tMap = tEEPROMCalMapLarx;

constexpr tOrigin kOrigin = originOfClass(tCalibrationManagerLarx::kClassName);

tRegistered<tCalibrationManagerLarx> registration;

// Usage types. A list or a range is reported as several items of one type.
constexpr u32 kUsageLevel = 61;
constexpr u32 kUsageValidValues = 197;
constexpr u32 kUsageInvalidValue = 204;
constexpr u32 kUsageGain = 235;
constexpr u32 kUsageLevelRange = 236;

struct tAORange {
  f64 gainInDecibels;
  u32 code;
};
// In the order of nKTVIBCAPS100::kOutputRanges.
constexpr std::array<tAORange, 3> kAORanges{{{0, 5}, {-20, 3}, {-40, 1}}};

std::optional<u32> findAORange(f64 gainInDecibels, tStatus2& status) {
  std::vector<nKTZEK100::tReportItem> report{{kUsageInvalidValue, gainInDecibels}};
  for (u32 index = 0; index < kAORanges.size(); ++index) {
    if (std::trunc(gainInDecibels) == kAORanges[index].gainInDecibels) return index;
    report.push_back({kUsageValidValues, kAORanges[index].gainInDecibels});
  }
  kOrigin.raiseWith(status, kErrorInvalidAOGain, std::move(report));
  return std::nullopt;
}

void checkAOLevels(f64 lower, f64 upper, const nKTVIBCAPS100::tRange& range, f64 gainInDecibels, tStatus2& status) {
  const bool lowerFits = lower >= range.minimum;
  if (lowerFits && upper <= range.maximum) return;
  kOrigin.raiseWith(status, kErrorAOLevelOutOfRange,
                    {{kUsageGain, gainInDecibels},
                     {kUsageLevel, lowerFits ? upper : lower},
                     {kUsageLevelRange, range.minimum},
                     {kUsageLevelRange, range.maximum}});
}

}  // namespace

tCalibrationManagerLarx::tCalibrationManagerLarx() : tBrokerClass(kOrigin) {}

tCalibrationManagerLarx::tCalibrationManagerLarx(const tGUID& device, const nKTVIBCAPS100::tCaps* caps,
                                                 iEEPROMCalMap* calibrationMap, const nKTWUL120::iDriverProxy* proxy,
                                                 tStatus2& status)
    : tBrokerClass(kOrigin, device, caps, calibrationMap, proxy, status) {}

tCalibrationManagerLarx::~tCalibrationManagerLarx() {
  destroyHelpers();
  if (!hasDevice()) return;

  tStatus2 dropped;
  tEEPROMLarxRuntimeManager eeprom(_hostName, _device, dropped);
  eeprom.open(dropped);
  eeprom.reloadShadow(dropped);
  eeprom.close(dropped);
  tFPGAUpdatorLarxRuntimeManager fpgaUpdator(_hostName, _device, dropped);
  fpgaUpdator.open(dropped);
  fpgaUpdator.reloadConstants(dropped);
}

tSSTimeValue tCalibrationManagerLarx::getLastCalibrationDateAndTime(tCalibrationArea area, tStatus2& status) const {
  return readTimeStamp(area, status);
}

f64 tCalibrationManagerLarx::getLastCalibrationTemperature(tCalibrationArea area, tStatus2& status) const {
  u32 code = 0;
  withEEPROM(status, [&] {
    selectArea(area);
    code = _eeprom->readU32(_calibrationMap->getTemperatureAddress(), kNotForced, status);
  });
  return decodeCalibrationTemperature(code, status);
}

void tCalibrationManagerLarx::restoreLastExternalCalibrationConstants(tStatus2& status) {
  withEEPROM(status, [&] {
    // The copy goes through the shadow, so an external calibration gets back afterwards what it had there.
    constexpr u32 kTrialStart = tMap::kWorkingAreaBase + tMap::kTimebaseTrimOffset;
    std::array<u8, tMap::kAreaSize - tMap::kTimebaseTrimOffset> trial{};
    if (hasTrialConstants()) _eeprom->readBlock(kTrialStart, trial, kNotForced, status);
    if (status.isFatal()) return;

    std::array<u8, tMap::kAreaSize - tMap::kAIConstantsOffset> constants{};
    copyExternalArea(constants, status);
    _eeprom->writeChecksum(kChecksumAddress, status);

    runAnyway(status, [&](tStatus2& own) {
      if (hasTrialConstants()) {
        _eeprom->writeBlock(kTrialStart, trial, kNotForced, own);
      } else if (isExternalCalibrationOpen() && _aoRuntime) {
        _calibrator->resetAOConstants(own);
      }
    });
  });
}

void tCalibrationManagerLarx::adjustAI(f64 referenceVolts, tStatus2& status) {
  adjustWithInputs(status, [&] { _calibrator->adjustAI(referenceVolts, status); });
}

void tCalibrationManagerLarx::adjustTimebase(f64 referenceHertz, tStatus2& status) {
  adjustWithInputs(status, [&] { _calibrator->adjustTimebase(referenceHertz, status); });
}

void tCalibrationManagerLarx::adjustAO(u32 channel, f64 x1, f64 y1, f64 x2, f64 y2, f64 gainInDecibels,
                                       tStatus2& status) {
  if (!requireDevice(status)) return;
  if (_caps->aoCaps == nullptr) return kOrigin.raise(status, kErrorAdjustmentNotSupported);
  _ao.hasBegun = true;
  adjustWithInputs(status, [&] {
    _aoRuntime->prepare(status);
    adjustAOPair(channel, x1, y1, x2, y2, gainInDecibels, status);
  });
}

void tCalibrationManagerLarx::adjustWithInputs(tStatus2& status, const tWork& work) {
  adjust(status, [&] {
    _aiRuntime->prepare(status);
    _fpgaUpdator->open(status);
    work();
    noteAdjustment(status);
    if (_aoRuntime) runAnyway(status, [&](tStatus2& own) { _aoRuntime->unprepare(own); });
    runAnyway(status, [&](tStatus2& own) { _fpgaUpdator->close(own); });
    runAnyway(status, [&](tStatus2& own) { _aiRuntime->unprepare(own); });
  });
}

void tCalibrationManagerLarx::adjustAOPair(u32 channel, f64 x1, f64 y1, f64 x2, f64 y2, f64 gainInDecibels,
                                           tStatus2& status) {
  if (channel >= _caps->aoCaps->aoChannelCount) kOrigin.raise(status, kErrorNoSuchChannel);
  const std::optional<u32> range = findAORange(gainInDecibels, status);
  if (!range || status.isFatal()) return;

  const std::size_t pair = *range * kOutputs + channel;
  _ao.tried[pair] = true;
  checkAOLevels(x1, x2, nKTVIBCAPS100::getOutputRange(*range), gainInDecibels, status);
  _calibrator->adjustAO(channel, x1, y1, x2, y2, kAORanges[*range].code, status);
  _ao.adjusted[pair] = status.isNotFatal();
}

std::unique_ptr<tEEPROMRuntimeManager> tCalibrationManagerLarx::makeEEPROM(tStatus2& status) const {
  return make<tEEPROMLarxRuntimeManager>(&status.code(), _hostName, _device, status);
}

void tCalibrationManagerLarx::createFamilyHelpers(bool externalCalibration, tStatus2& status) {
  createIfMissing(_aiRuntime, status, _hostName, _device, _caps, externalCalibration);
  if (_caps->aoCaps != nullptr) createIfMissing(_aoRuntime, status, _hostName, _device, _caps, externalCalibration);
  createIfMissing(_fpgaUpdator, status, _hostName, _device);
  createIfMissing(_calibrationLib, status, _aiRuntime.get());
  if (_calibrator) return;
  _calibrator = createBoardCalibratorByName<iBoardCalibratorLarx>(status);
  if (!_calibrator) return;
  _calibrator->initialize(static_cast<tEEPROMLarxRuntimeManager*>(_eeprom.get()), _fpgaUpdator.get(), _aiRuntime.get(),
                          _aoRuntime.get(), _calibrationLib.get(), _calibrationMap, _caps, status);
}

void tCalibrationManagerLarx::destroyFamilyHelpers() {
  _aiRuntime.reset();
  _aoRuntime.reset();
  _fpgaUpdator.reset();
  _calibrationLib.reset();
  _calibrator.reset();
}

void tCalibrationManagerLarx::runSelfCalibration(tStatus2& status) {
  if (_aoRuntime) _aoRuntime->prepare(status);
  _aiRuntime->prepare(status);
  _fpgaUpdator->open(status);
  _eeprom->open(status);
  withRoutesHeld(status, [&] {
    _calibrator->selfCalibrate(status);
    storeResults(false, status);
    runAnyway(status, [&](tStatus2& own) { _eeprom->close(own); });
    runAnyway(status, [&](tStatus2& own) { _fpgaUpdator->close(own); });
    if (_aoRuntime) runAnyway(status, [&](tStatus2& own) { _aoRuntime->unprepare(own); });
    runAnyway(status, [&](tStatus2& own) { _aiRuntime->unprepare(own); });
  });
}

void tCalibrationManagerLarx::startExternalCalibration(tStatus2& status) {
  _ao = {};
  if (_aoRuntime) _calibrator->resetAOConstants(status);
  _calibrator->clearAdjustFlags(status);
}

void tCalibrationManagerLarx::checkMayClose(bool commit, tStatus2& status) const {
  // The outputs' constants are stored as one block, and those of a pair that was left out are neutral.
  if (_ao.hasBegun && !(commit ? _ao.adjusted : _ao.tried).all()) kOrigin.raise(status, kErrorAOAdjustmentIncomplete);
}

void tCalibrationManagerLarx::finishExternalCalibration(bool store, tStatus2& status) {
  // Only an AI adjustment needs the inputs here, to measure the board's references; the others are stored regardless.
  tStatus2 inputs;
  _aiRuntime->prepare(inputs);
  _fpgaUpdator->open(status);
  if (store) storeResults(true, status);
  runAnyway(inputs, [&](tStatus2& own) { _aiRuntime->unprepare(own); });
  status.merge(inputs);
  _fpgaUpdator->close(status);
}

void tCalibrationManagerLarx::storeResults(bool external, tStatus2& status) {
  const u32 temperature = encodeCalibrationTemperature(_fpgaUpdator->readTemperature(status), status);
  _calibrator->storeResults(getCurrentCalibrationTimeStamp(), temperature, external, status);
}

}  // namespace nKTVIBR100
