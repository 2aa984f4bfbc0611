#include "calibration/tCalibrationManager.h"

#include <algorithm>

#include "calibration/tEEPROMRuntimeManager.h"
#include "core/controlCodes.h"
#include "core/tSSTimeAbsolute.h"
#include "core/textFields.h"

namespace nKTVIBR100 {
namespace {

constexpr u32 kRecommendedIntervalMonths = 12;
// The trim address of a family that has no trim.
constexpr u32 kNoAddress = 0;

// Cleared, or erased and never written.
bool isBlank(std::span<const u8> bytes) {
  constexpr u8 kErased = 0xFF;
  const auto areAll = [&](u8 value) { return std::count(bytes.begin(), bytes.end(), value) == std::ssize(bytes); };
  return areAll(0) || areAll(kErased);
}

tTextField readTextField(tEEPROMRuntimeManager& eeprom, u32 address, tStatus2& status) {
  tTextField field{};
  eeprom.readBlock(address, field, kNotForced, status);
  return status.isFatal() ? tTextField{} : field;
}

}  // namespace

u64 getCurrentCalibrationTimeStamp() {
  return tSSTimeAbsolute(tOSKSysInfo::getTime())
      .toCount(tSSTimeAbsolute::tUnit::kSeconds, tSSTimeAbsolute::tRounding::kNearest);
}

tCalibrationManager::tCalibrationManager(const tOrigin& origin) : _origin(origin), _caps(), _calibrationMap() {}

tCalibrationManager::tCalibrationManager(const tOrigin& origin, const tGUID& device, const tCaps* caps,
                                         iEEPROMCalMap* calibrationMap, const nKTWUL120::iDriverProxy* proxy,
                                         tStatus2& status)
    : _origin(origin), _device(device), _caps(caps), _calibrationMap(calibrationMap) {
  if (caps == nullptr || calibrationMap == nullptr) _origin.raise(status, kErrorUnexpected);
  if (proxy == nullptr) _origin.raise(status, kErrorNullPointer);
  if (status.isFatal() || proxy == nullptr) return;
  _driverProxy = proxy->clone(status);
  if (_driverProxy) _hostName = _driverProxy->getHostName(status);
  if (status.isFatal()) _driverProxy.reset();
}

tCalibrationManager::~tCalibrationManager() = default;

void tCalibrationManager::initializeExternalCalibration(const std::u16string& password, tCalibrationHandle& handle,
                                                        tStatus2& status) {
  if (handle == 0) _origin.raise(status, kErrorBadCalibrationHandle);
  if (!requireDevice(status) || !createHelpers(true, status)) return;
  _eeprom->open(status);
  // Only its hold on the EEPROM tells an open calibration that no reset has wiped out its adjustments.
  if (status.isFatal()) _isOpen = false;
  if (!checkPassword(password, status)) return _origin.raise(status, kErrorWrongPassword);

  handle = reinterpret_cast<tCalibrationHandle>(static_cast<iCalibrationManager*>(this));
  _hasTriedAdjustment = _adjusted = false;
  startExternalCalibration(status);
  _isOpen = status.isNotFatal();
}

void tCalibrationManager::closeExternalCalibration(tEndCalAction action, tCalibrationHandle& handle, tStatus2& status) {
  if (handle == 0) _origin.raise(status, kErrorBadCalibrationHandle);
  if (!requireDevice(status)) return;
  const bool commit = action == nKTCAL100::kEndCalCommit;
  if (_isOpen) {
    checkMayClose(commit, status);
    if (status.isFatal()) return;
    finishExternalCalibration(commit && _adjusted, status);
  } else if (commit) {
    _origin.raise(status, kErrorUnexpected);
  }
  if (_eeprom) runAnyway(status, [&](tStatus2& own) { _eeprom->close(own); });
  destroyHelpers();
}

void tCalibrationManager::changeExtCalPassword(const std::u16string& oldPassword, const std::u16string& newPassword,
                                               tStatus2& status) {
  if (newPassword.size() > kTextFieldCharacters) _origin.raise(status, kErrorPasswordTooLong);
  withEEPROM(status, [&] {
    if (!checkPassword(oldPassword, status)) return _origin.raise(status, kErrorWrongPassword);
    writeText(_calibrationMap->getPasswordAddress(), newPassword, status);
  });
}

std::u16string tCalibrationManager::getUserDefinedInfo(tStatus2& status) const {
  tTextField field{};
  withEEPROM(status, [&] { field = readTextField(*_eeprom, _calibrationMap->getUserInfoAddress(), status); });
  return fromTextField(field);
}

void tCalibrationManager::setUserDefinedInfo(const std::u16string& text, tStatus2& status) {
  if (text.size() > kTextFieldCharacters) _origin.raise(status, kWarningUserInfoTruncated);
  withEEPROM(status, [&] { writeText(_calibrationMap->getUserInfoAddress(), text, status); });
}

u32 tCalibrationManager::getUserDefinedInfoMaxSize(tStatus2& /*status*/) { return kTextFieldCharacters; }

void tCalibrationManager::selfCalibrate(tStatus2& status) {
  if (!requireDevice(status)) return;
  // Those that a refused password left behind would measure on a board whose EEPROM is invalid.
  if (!_isOpen) destroyHelpers();
  if (createHelpers(false, status)) runSelfCalibration(status);
  destroyHelpers();
}

u32 tCalibrationManager::getRecommendedExternalCalibrationInterval(tStatus2& /*status*/) const {
  return kRecommendedIntervalMonths;
}

bool tCalibrationManager::requireDevice(tStatus2& status) const {
  if (!hasDevice()) _origin.raise(status, kErrorNullPointer);
  return status.isNotFatal();
}

void tCalibrationManager::createEEPROM(tStatus2& status) const {
  if (!_eeprom) _eeprom = makeEEPROM(status);
}

bool tCalibrationManager::createHelpers(bool externalCalibration, tStatus2& status) {
  createEEPROM(status);
  createFamilyHelpers(externalCalibration, status);
  if (status.isFatal()) destroyHelpers();
  return status.isNotFatal();
}

void tCalibrationManager::destroyHelpers() {
  _isOpen = false;
  _eeprom.reset();
  destroyFamilyHelpers();
}

void tCalibrationManager::withRoutesHeld(tStatus2& status, const tWork& work) {
  nKTWUL100::tFixedSizeControlParameterBlock block(sizeof(u32), status);
  _driverProxy->control(kDriverControlBeginCalibration, nullptr, &block, status);
  const bool hasBegun = status.isNotFatal();
  work();
  if (!hasBegun) return;
  runAnyway(status, [&](tStatus2& own) { _driverProxy->control(kDriverControlEndCalibration, &block, nullptr, own); });
}

void tCalibrationManager::adjust(tStatus2& status, const tWork& work) {
  if (!requireDevice(status)) return;
  withRoutesHeld(status, [&] {
    if (!_isOpen) return _origin.raise(status, kErrorUnexpected);
    _hasTriedAdjustment = true;
    work();
  });
}

void tCalibrationManager::withEEPROM(tStatus2& status, const tWork& work) const {
  if (!requireDevice(status)) return;
  if (_isOpen) return work();
  createEEPROM(status);
  if (!_eeprom) return;
  _eeprom->open(status);
  if (status.isNotFatal()) work();
  runAnyway(status, [&](tStatus2& own) { _eeprom->close(own); });
}

bool tCalibrationManager::checkPassword(const std::u16string& password, tStatus2& status) {
  const tTextField first = readTextField(*_eeprom, _calibrationMap->getPasswordAddress(), status);
  if (fromTextField(first) == password) return status.isNotFatal();
  // The owner cannot change the second field, so a blank one must not be a way in.
  const tTextField second = readTextField(*_eeprom, _calibrationMap->getFactoryPasswordAddress(), status);
  return !password.empty() && !isBlank(second) && fromTextField(second) == password;
}

// The new checksum would make a broken EEPROM, such as one that lost its power in the middle of a commit, pass for a
// sound one. Only a calibration may mend it.
void tCalibrationManager::writeText(u32 address, const std::u16string& text, tStatus2& status) {
  _eeprom->readChecksum(kChecksumAddress, status);
  _eeprom->writeBlock(address, toTextField(text), kNotForced, status);
  _eeprom->writeChecksum(kChecksumAddress, status);
}

void tCalibrationManager::selectArea(tCalibrationArea area) const {
  const bool isSelf = area == nKTCAL100::kSelfCalibrationArea;
  _calibrationMap->setArea(isSelf ? iEEPROMCalMap::kWorkingArea : iEEPROMCalMap::kExternalArea);
}

tSSTimeValue tCalibrationManager::readTimeStamp(tCalibrationArea area, tStatus2& status) const {
  u64 seconds = 0;
  withEEPROM(status, [&] {
    selectArea(area);
    const u32 address = _calibrationMap->getTimestampAddress();
    const u64 low = _eeprom->readU32(address, kNotForced, status);
    const u64 high = _eeprom->readU32(address + sizeof(u32), kNotForced, status);
    if (status.isNotFatal()) seconds = high << 32 | low;
  });
  return tSSTimeAbsolute(static_cast<i64>(seconds), tSSTimeAbsolute::tUnit::kSeconds).toValue();
}

void tCalibrationManager::copyExternalArea(std::span<u8> constants, tStatus2& status) {
  iEEPROMCalMap& map = *_calibrationMap;
  const bool hasTrim = map.getTimebaseTrimAddress() != kNoAddress;

  // As for the text fields: a copy into an EEPROM whose checksum fails would make it pass for sound.
  _eeprom->readChecksum(kChecksumAddress, status);
  map.setArea(iEEPROMCalMap::kExternalArea);
  std::array<u8, sizeof(u64)> timeStamp{};
  _eeprom->readBlock(map.getTimestampAddress(), timeStamp, kNotForced, status);
  const u32 temperature = _eeprom->readU32(map.getTemperatureAddress(), kNotForced, status);
  const u32 trim = hasTrim ? _eeprom->readU32(map.getTimebaseTrimAddress(), kNotForced, status) : 0;
  _eeprom->readBlock(map.getConstantsStartAddress(), constants, kNotForced, status);
  if (isBlank(constants)) _origin.raise(status, kErrorEEPROMInvalid);

  map.setArea(iEEPROMCalMap::kWorkingArea);
  _eeprom->writeBlock(map.getTimestampAddress(), timeStamp, kForced, status);
  _eeprom->writeU32(map.getTemperatureAddress(), temperature, kForced, status);
  if (hasTrim) _eeprom->writeU32(map.getTimebaseTrimAddress(), trim, kForced, status);
  _eeprom->writeBlock(map.getConstantsStartAddress(), constants, kForced, status);
}

}  // namespace nKTVIBR100
