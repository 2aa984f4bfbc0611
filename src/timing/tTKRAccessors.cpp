/*
 * Stages register values in the chip's shadows and sends them out by the route that a register's
 * reach names. The setters read the shadow, change their bits and pass the result to the chip;
 * flush then writes the whole shadow, so several fields can share one write. The status given at
 * construction goes through each step.
 */
#include "timing/tTKRAccessors.h"

namespace nKTVIBR100::nTiming {
namespace {

u16 maskOf(std::initializer_list<u8> positions) {
  u16 mask = 0;
  for (const u8 position : positions) mask |= 1U << position;
  return mask;
}

}  // namespace

void tTKRAccessors::setRegister(const tRegister& target, u16 value) { _chip.setRegister(target.index, value, _status); }

void tTKRAccessors::setField(const tField& field, u32 value) {
  setRegister(field.owner, (_chip.shadow(field.owner.index) & allBut(field.mask)) | value << field.lowestBit);
}

void tTKRAccessors::setBits(const tRegister& target, std::initializer_list<u8> positions) {
  setRegister(target, _chip.shadow(target.index) | maskOf(positions));
}

void tTKRAccessors::clearBits(const tRegister& target, std::initializer_list<u8> positions) {
  setRegister(target, _chip.shadow(target.index) & allBut(maskOf(positions)));
}

void tTKRAccessors::flush(const tRegister& target, tFlush mode) {
  if (!_chip.isUsable(_status) || (mode == kIfChanged && !_chip.isRegisterDirty(target.index, _status))) return;
  u32& shadow = _chip.shadow(target.index);
  switch (target.reach) {
    case kWindow:
      _chip.writeWindow(target.window, shadow, _status);
      break;
    case kWindowPair:
      _chip.writeWindowPair(target.window, shadow, _status);
      break;
    case kAOCommandWord:
      _chip.aoCommand.write(shadow, _status);
      break;
    case kLibrary:
      // The library flushes these itself, so the one-shot and dirty handling below is skipped.
      return _chip.flushLibraryRegister(target.index, _status, mode);
  }
  // The mask is widened before it is inverted, so the upper half of a pair stays in the shadow.
  shadow &= ~u32{target.oneShotBits};
  _chip.clearRegisterDirty(target.index, _status);
}

void tTKRAccessors::writeField(const tField& field, u32 value, tFlush mode) {
  setField(field, value);
  flush(field.owner, mode);
}

void tTKRAccessors::write(const tRegister& target, u32 value, tFlush mode) {
  u32& shadow = _chip.shadow(target.index);
  if (!_chip.isUsable(_status) || (mode == kIfChanged && shadow == value)) return;
  // Assigned directly, because setRegister takes 16 bits and a pair needs 32.
  shadow = value;
  flush(target);
}

}  // namespace nKTVIBR100::nTiming
