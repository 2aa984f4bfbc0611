/*
 * Lets code outside the driver work a device's updater through control codes. The gain, offset,
 * trim and reset calls send or ask a single code each, while the temperature is put together from
 * two answers.
 */
#pragma once

#include "calibration/tSinglePrimitiveRuntime.h"
#include "core/controlCodes.h"
#include "core/names.h"
#include "settings/tFPGAUpdatorLarxPrimitiveSettings.h"

namespace nKTVIBR100 {

// A device's tFPGAUpdatorLarx, for code outside the driver.
class tFPGAUpdatorLarxRuntimeManager final : public tSinglePrimitiveRuntime {
 public:
  tFPGAUpdatorLarxRuntimeManager(std::string hostName, const tGUID& device, tStatus2& /*status*/)
      : tSinglePrimitiveRuntime(std::move(hostName), device, "tFPGAUpdatorLarxRuntimeManager") {}

  void writeAIGain(u32 channel, u32 word, tStatus2& status) { send(kFPGAWriteGain, {channel, word}, status); }
  void writeAIOffset(u32 channel, u32 word, tStatus2& status) { send(kFPGAWriteOffset, {channel, word}, status); }
  u32 readAIGain(u32 channel, tStatus2& status) { return ask<u32>(kFPGAReadGain, {channel}, status); }
  u32 readAIOffset(u32 channel, tStatus2& status) { return ask<u32>(kFPGAReadOffset, {channel}, status); }
  // Returns once the oscillator has followed.
  void writeTimebaseTrim(u32 trim, tStatus2& status) { send(kFPGAUpdatorLarxWriteTimebaseTrim, {trim}, status); }
  // Loads the trim from the EEPROM's shadow.
  void reloadConstants(tStatus2& status) { send(kFPGAUpdatorLarxLoadFromEEPROM, {}, status); }
  void pulseReset(tStatus2& status) { send(kFPGAUpdatorLarxPulseReset, {}, status); }

  // In degrees Celsius.
  f32 readTemperature(tStatus2& status) {
    // The two readings are added and not averaged, so one count of the sum is worth half a count
    // of their mean: 100 and 104 give 204 * 0.125 = 25.5 degrees.
    constexpr f32 kDegreesPerCount = 0.125F;
    // Asking for i16 keeps the sign of a reading below zero, and i32 has room for the sum.
    const i32 a = ask<i16>(kFPGAUpdatorLarxReadTemperatureA, {}, status);
    const i32 b = ask<i16>(kFPGAUpdatorLarxReadTemperatureB, {}, status);
    // 0 is also a real temperature, so callers have to look at the status.
    return status.isFatal() ? 0 : static_cast<f32>(a + b) * kDegreesPerCount;
  }

 private:
  void addPrimitive(tStatus2& status) override { add<tFPGAUpdatorLarxPrimitiveSettings>(kFPGAUpdatorLarxName, status); }
};

}  // namespace nKTVIBR100
