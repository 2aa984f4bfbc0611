#pragma once

#include "primitives/shared/tSerialEEPROM.h"

namespace nKTVIBR100 {

// Keeps no shadow: every access goes to the chip, forced or not.
class tEEPROMQenx final : public tSerialEEPROM {
 public:
  // Borrows the lines. Tells whether the checksum is right, and formats a valid EEPROM whose format is unknown.
  tEEPROMQenx(iSerialLines* lines, bool* isValid, tStatus2& status);

  u8 readFormatByte(tStatus2& status);
  // Resets the passwords, time stamps and temperatures. The constants stay.
  void formatDefaults(tStatus2& status);
};

}  // namespace nKTVIBR100
