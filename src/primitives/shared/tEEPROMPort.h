#pragma once

#include <span>

#include "regmap/iSerialLines.h"

namespace nKTVIBR100 {

// Moves bytes over the four wires of a serial EEPROM, most significant bit first.
class tEEPROMPort {
 public:
  explicit tEEPROMPort(iSerialLines& lines) : _lines(lines) {}

  void select(tStatus2& status);
  void deselect(tStatus2& status);
  void shiftOut(std::span<const u8> bytes, tStatus2& status);
  void shiftIn(std::span<u8> bytes, tStatus2& status);

 private:
  iSerialLines& _lines;
};

}  // namespace nKTVIBR100
