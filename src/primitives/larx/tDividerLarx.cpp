/*
 * Writes a divider and, when asked, restarts the clocks in step with other boards before the
 * synthesizer goes from its park word to the requested one. A request runs through program, which
 * ends either in synchronise or in settleWithoutSync; the waits themselves are virtual and come
 * from the derived dividers. synchronise needs a synthesizer given by setDDS beforehand.
 */
#include "primitives/larx/tDividerLarx.h"

namespace nKTVIBR100 {
namespace {

// The fields of register 3.
constexpr u32 kSyncBits15To16 = 1;
constexpr u32 kSyncBits3To6 = 9;
constexpr u32 kSyncModeOff = 0;
constexpr u32 kSyncModeOn = 2;

}  // namespace

tDividerRequest tDividerRequest::readFrom(iControlParameterBlock& block, tStatus2& status) {
  // Members of a braced list are initialised from left to right, so the reads follow the block's
  // order: four bytes of divider, then one for each flag.
  return {.divider = block.readU32(status),
          .writeRegister56 = block.readU8(status) != 0,
          .syncAllowed = block.readU8(status) != 0,
          .synchronise = block.readU8(status) != 0};
}

void tDividerRequest::writeTo(iControlParameterBlock& block, tStatus2& status) const {
  block.writeU32(divider, status);
  for (const bool flag : {writeRegister56, syncAllowed, synchronise}) block.writeU8(flag, status);
}

tDividerLarx::tDividerLarx(tRegMapHelperLarx& helper, tSetter setDivider, u32 initialDivider, const tOrigin& origin,
                           i32 refusalLine, tStatus2& status)
    : _helper(helper),
      _origin(origin),
      _setDivider(setDivider),
      _refusalLine(refusalLine),
      _currentDivider(initialDivider) {
  (_helper.*_setDivider)(initialDivider, status);
}

void tDividerLarx::setDDS(tDDSLarx* dds, tStatus2& status) {
  if (dds == nullptr) _origin.raise(status, kErrorNullPointer);
  if (status.isNotFatal()) _dds = dds;
}

void tDividerLarx::program(const tDividerRequest& request, u32 register56Divisor, tStatus2& status) {
  if (request.writeRegister56) {
    if (register56Divisor == 1) _origin.raise(status, kErrorUnexpected, _refusalLine);
    _helper.setRegister56Checked(register56Divisor, status);
  }
  const bool isNew = request.divider != _currentDivider;
  if (isNew) (_helper.*_setDivider)(request.divider, status);
  // _currentDivider moves only after a write that succeeded, so the same request made again after
  // a failure still counts as new.
  if (status.isFatal()) return;
  _currentDivider = request.divider;
  _hasDividerChanged |= isNew;

  if (request.synchronise) {
    synchronise(request.syncAllowed, status);
  } else {
    settleWithoutSync(status);
  }
}

void tDividerLarx::unsynchronise(tStatus2& status) { selectSyncMode(kSyncModeOff, status); }

void tDividerLarx::synchronise(bool isAllowed, tStatus2& status) {
  if (_dds == nullptr) return _origin.raise(status, kErrorNullPointer);
  // Comes before the permission check, so with a disabled synthesizer a request that is not
  // allowed passes without an error.
  if (_dds->wasLastAskedToDisable()) return;
  // It would upset the clock of the task that chose the tuning word.
  if (!isAllowed) return _origin.raise(status, kErrorSynchronisationNotAllowed);

  selectSyncMode(kSyncModeOn, status);
  _helper.pulseRegister3Bit0(status);
  if (status.isFatal()) return;
  // This lifts the mode and writes nothing; a parked board stays on the park word through
  // waitForSync, and refresh then writes the word last requested.
  _dds->setParkMode(false);
  waitForSync(status);
  _dds->refresh(status);
  if (status.isNotFatal()) settleAfterSync(status);
}

void tDividerLarx::selectSyncMode(u32 mode, tStatus2& status) {
  _helper.setRegister3Bits15To16Checked(kSyncBits15To16, status);
  _helper.setRegister3Bits3To6Checked(kSyncBits3To6, status);
  _helper.setRegister3Bits1To2Checked(mode, status);
}

}  // namespace nKTVIBR100
