#pragma once

#include <initializer_list>

#include "core/common.h"
#include "timing/timingRegisters.h"

namespace nKTVIBR100::nTiming {

enum tFlush : bool { kIfChanged, kForced };

// The chip's registers as one sequence sees them, for use inside tTKR::runLocked. Once the sequence's status holds an
// error, nothing changes any more, neither a shadow nor the chip.
class tTKRAccessors {
 public:
  tTKRAccessors(nKTTKR200::tTKR& chip, tStatus2* status) : _chip(chip), _status(status) {}

  // These change only the shadow. A value is not cut to its field: callers pass values that fit.
  void setRegister(const tRegister& target, u16 value);
  void setField(const tField& field, u32 value);
  void setBits(const tRegister& target, std::initializer_list<u8> positions);
  void clearBits(const tRegister& target, std::initializer_list<u8> positions);

  void flush(const tRegister& target, tFlush mode = kForced);
  void writeField(const tField& field, u32 value, tFlush mode = kForced);
  // Only a pair takes more than 16 bits. With kIfChanged, a value that the shadow holds already is not written.
  void write(const tRegister& target, u32 value, tFlush mode = kForced);

 private:
  nKTTKR200::tTKR& _chip;
  tStatus2* _status;
};

}  // namespace nKTVIBR100::nTiming
