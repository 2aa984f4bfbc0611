#pragma once

#include <cstdint>
#include <string>

#include "platform/broker/tObject.h"
#include "platform/diagnostics/tStatus2.h"
#include "platform/os/timeServices.h"

namespace nKTCAL100 {

using nKTZEK100::tStatus2;

// Any value but the first cancels.
enum tEndCalAction : u32 { kEndCalCommit, kEndCalCancel };
// Any value but the first is the external area.
enum tCalibrationArea : u32 { kSelfCalibrationArea, kExternalCalibrationArea };

// Names an open external calibration: the address of the manager's iCalibrationManager part.
using tCalibrationHandle = std::uintptr_t;

// The calibration of one device. For one thread at a time.
class PLATFORM_API iCalibrationManager : public nKTKLM100::tBrokerClass<iCalibrationManager> {
 public:
  // The handle must be nonzero on entry.
  virtual void initializeExternalCalibration(const std::u16string& password, tCalibrationHandle& handle,
                                             tStatus2& status) = 0;
  virtual void closeExternalCalibration(tEndCalAction action, tCalibrationHandle& handle, tStatus2& status) = 0;
  virtual tSSTimeValue getLastCalibrationDateAndTime(tCalibrationArea area, tStatus2& status) const = 0;
  // In degrees Celsius.
  virtual f64 getLastCalibrationTemperature(tCalibrationArea area, tStatus2& status) const = 0;
  virtual void changeExtCalPassword(const std::u16string& oldPassword, const std::u16string& newPassword,
                                    tStatus2& status) = 0;
  virtual std::u16string getUserDefinedInfo(tStatus2& status) const = 0;
  virtual void setUserDefinedInfo(const std::u16string& text, tStatus2& status) = 0;
  // In characters.
  virtual u32 getUserDefinedInfoMaxSize(tStatus2& status) = 0;
  virtual bool isSelfCalibrationSupported(tStatus2& status) const = 0;
  virtual void selfCalibrate(tStatus2& status) = 0;
  // In months.
  virtual u32 getRecommendedExternalCalibrationInterval(tStatus2& status) const = 0;
  virtual void restoreLastExternalCalibrationConstants(tStatus2& status) = 0;
};

// Offered by a driver client, which keeps the manager until it is released.
class PLATFORM_API iCalibrationManagerBroker : public nKTKLM100::tBrokerClass<iCalibrationManagerBroker> {
 public:
  virtual iCalibrationManager* acquireCalibrationManager(tStatus2& status) = 0;
  virtual void releaseCalibrationManager(tStatus2& status) = 0;
};

}  // namespace nKTCAL100
