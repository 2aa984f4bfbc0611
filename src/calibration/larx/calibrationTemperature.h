#pragma once

#include "core/common.h"

namespace nKTVIBR100 {

// A Larx EEPROM holds a temperature as six BCD digits of ten-thousandths of a degree Celsius, under a sign bit.

// Outside -20 to 125 degrees it gives kErrorTemperatureOutOfRange. From 100 degrees up the code is that of 99.9999.
u32 encodeCalibrationTemperature(f32 degrees, tStatus2& status);
f64 decodeCalibrationTemperature(u32 code, const tStatus2& status);

}  // namespace nKTVIBR100
