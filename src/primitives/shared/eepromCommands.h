#pragma once

#include "primitives/shared/iEEPROM.h"
#include "primitives/shared/tCommandBlocks.h"

namespace nKTVIBR100 {

// Whether a family's reads and writes carry a u32 flag after their other fields, or are all forced.
enum class tForcing { kByFlag, kAlways };

// The commands that both families' EEPROM supervisors take.
void runEEPROMCommand(iEEPROM& eeprom, tForcing forcing, u32 code, tCommandBlocks& blocks, tStatus2& status);

}  // namespace nKTVIBR100
