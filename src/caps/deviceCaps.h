#pragma once

#include "caps/tCaps.h"

namespace nKTVIBR100 {

// The record of the model that the hardware-configuration store has for the device. Null, with an error, on failure.
const nKTVIBCAPS100::tCaps* findCapsOfDevice(const tGUID& device, tStatus2& status);

}  // namespace nKTVIBR100
