#pragma once

#include "core/common.h"

namespace nKTVIBR100 {

// The four wires to a board's serial EEPROM. A change has reached the board when its call returns. A level is 0 or 1.
class iSerialLines {
 public:
  virtual void setSerialSelect(tStatus2& status) = 0;
  virtual void clearSerialSelect(tStatus2& status) = 0;
  virtual void setSerialDataOut(u32 level, tStatus2& status) = 0;
  virtual void setSerialClock(u32 level, tStatus2& status) = 0;
  // 1 after an error.
  virtual u32 readSerialDataIn(tStatus2& status) = 0;

 protected:
  ~iSerialLines() = default;
};

}  // namespace nKTVIBR100
