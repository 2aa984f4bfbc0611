#pragma once

#include <functional>
#include <span>

#include "caps/tCaps.h"
#include "core/iEEPROMCalMap.h"
#include "platform/calibration/iCalibrationManager.h"
#include "platform/framework/iDriver.h"

namespace nKTVIBR100 {

class tEEPROMRuntimeManager;

// What the calibration managers of both families share: the passwords, the EEPROM's fields and the life of an external
// calibration. A manager owns no hardware; for each piece of work it builds helpers, which reserve what they need.
//
// The adjustments and the commit need an external calibration that was opened with the right password, and give
// kErrorUnexpected without one. It ends with its close, a self-calibration, a second opening that cannot get the
// EEPROM, or the manager. A manager without a device gives kErrorNullPointer wherever it would need one.
class ZIDERAV_API tCalibrationManager : public nKTCAL100::iCalibrationManager {
 public:
  using tCalibrationArea = nKTCAL100::tCalibrationArea;
  using tCalibrationHandle = nKTCAL100::tCalibrationHandle;
  using tEndCalAction = nKTCAL100::tEndCalAction;

  ~tCalibrationManager() override;

  // After a refused password the helpers stay until the next close.
  void initializeExternalCalibration(const std::u16string& password, tCalibrationHandle& handle,
                                     tStatus2& status) final;
  // A commit stores only if the latest adjustment succeeded. What is not stored stays in force until the manager ends.
  void closeExternalCalibration(tEndCalAction action, tCalibrationHandle& handle, tStatus2& status) final;
  void changeExtCalPassword(const std::u16string& oldPassword, const std::u16string& newPassword,
                            tStatus2& status) final;
  std::u16string getUserDefinedInfo(tStatus2& status) const final;
  void setUserDefinedInfo(const std::u16string& text, tStatus2& status) final;
  u32 getUserDefinedInfoMaxSize(tStatus2& status) override;
  bool isSelfCalibrationSupported(tStatus2& /*status*/) const final { return true; }
  void selfCalibrate(tStatus2& status) final;
  u32 getRecommendedExternalCalibrationInterval(tStatus2& status) const final;

 protected:
  using tCaps = nKTVIBCAPS100::tCaps;
  using tWork = std::function<void()>;

  // Without a device.
  ZIDERAV_INTERNAL explicit tCalibrationManager(const tOrigin& origin);
  ZIDERAV_INTERNAL tCalibrationManager(const tOrigin& origin, const tGUID& device, const tCaps* caps,
                                       iEEPROMCalMap* calibrationMap, const nKTWUL120::iDriverProxy* proxy,
                                       tStatus2& status);

  virtual std::unique_ptr<tEEPROMRuntimeManager> makeEEPROM(tStatus2& status) const = 0;
  // These two are for the helpers beside the EEPROM's. Only those that are missing are created.
  virtual void createFamilyHelpers(bool externalCalibration, tStatus2& status) = 0;
  virtual void destroyFamilyHelpers() = 0;

  // Measures and stores, with the helpers present.
  virtual void runSelfCalibration(tStatus2& status) = 0;
  // The password has been accepted.
  virtual void startExternalCalibration(tStatus2& /*status*/) {}
  // An error keeps the external calibration open.
  virtual void checkMayClose(bool /*commit*/, tStatus2& /*status*/) const {}
  virtual void finishExternalCalibration(bool store, tStatus2& status) = 0;

  bool hasDevice() const { return _driverProxy != nullptr; }
  // False, with an error in the status, when it held one or there is no device.
  ZIDERAV_INTERNAL bool requireDevice(tStatus2& status) const;
  bool isExternalCalibrationOpen() const { return _isOpen; }
  // Whether the open external calibration has tried an adjustment, whose constants the board may now be using.
  bool hasTrialConstants() const { return _isOpen && _hasTriedAdjustment; }
  ZIDERAV_INTERNAL void destroyHelpers();

  template <class Helper, class... Arguments>
  static void createIfMissing(std::unique_ptr<Helper>& helper, tStatus2& status, Arguments&&... arguments) {
    if (!helper && status.isNotFatal()) helper = make<Helper>(&status.code(), arguments..., status);
  }
  template <class Calibrator>
  std::unique_ptr<Calibrator> createBoardCalibratorByName(tStatus2& status) const {
    return nKTKLM100::createByName<Calibrator>(_caps->calibrationCaps->calibratorClassName, status.code());
  }

  // The work runs with the device's routes held for it. It also runs if they are refused, to do its take-down.
  ZIDERAV_INTERNAL void withRoutesHeld(tStatus2& status, const tWork& work);
  // The frame of every adjustment. The work calls noteAdjustment before its take-down.
  ZIDERAV_INTERNAL void adjust(tStatus2& status, const tWork& work);
  void noteAdjustment(const tStatus2& status) { _adjusted = status.isNotFatal(); }
  // The work runs if the EEPROM opens. An open external calibration keeps it open afterwards.
  ZIDERAV_INTERNAL void withEEPROM(tStatus2& status, const tWork& work) const;

  ZIDERAV_INTERNAL void selectArea(tCalibrationArea area) const;
  ZIDERAV_INTERNAL tSSTimeValue readTimeStamp(tCalibrationArea area, tStatus2& status) const;
  // Copies the time stamp, the temperature, the trim if there is one, and the constants, by way of the buffer. It
  // leaves the checksum to the caller. A blank external area, or a checksum that fails, gives kErrorEEPROMInvalid and
  // writes nothing.
  ZIDERAV_INTERNAL void copyExternalArea(std::span<u8> constants, tStatus2& status);

  const tOrigin _origin;
  const tGUID _device;
  std::string _hostName;
  // Set by the constructors: clang-tidy 14 would take a default member initializer for the value of a const member.
  const tCaps* const _caps;
  iEEPROMCalMap* const _calibrationMap;
  std::unique_ptr<nKTWUL120::iDriverProxy> _driverProxy;
  mutable std::unique_ptr<tEEPROMRuntimeManager> _eeprom;

 private:
  ZIDERAV_INTERNAL void createEEPROM(tStatus2& status) const;
  // On failure none is left.
  ZIDERAV_INTERNAL bool createHelpers(bool externalCalibration, tStatus2& status);
  ZIDERAV_INTERNAL bool checkPassword(const std::u16string& password, tStatus2& status);
  ZIDERAV_INTERNAL void writeText(u32 address, const std::u16string& text, tStatus2& status);

  bool _isOpen = false;
  bool _hasTriedAdjustment = false;
  bool _adjusted = false;
};

// Whole seconds since 1904.
u64 getCurrentCalibrationTimeStamp();

}  // namespace nKTVIBR100
