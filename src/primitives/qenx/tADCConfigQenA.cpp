#include "primitives/qenx/tADCConfigQenA.h"

#include "core/tModuleStatic.h"

namespace nKTVIBR100 {
namespace {

constexpr u32 kFastMode = 0;
constexpr u32 kSlowMode = 1;
constexpr u32 kSlowModeRatio = 256;

tRegistered<tADCConfigQenAPrimitiveSupervisor> registration;

}  // namespace

tADCConfigQenA::tADCConfigQenA(tRegMapHelperQenA& helper, tTimerEfficient& settleTimer, u32 initialRatio,
                               u32 settleTime, tStatus2& status)
    : _helper(helper), _isSlowMode(initialRatio == kSlowModeRatio) {
  _helper.setADCMode(_isSlowMode ? kSlowMode : kFastMode, status);
  _helper.writeConverterResetLine(0, status);
  _helper.writeConverterResetLine(1, status);
  settleTimer.setTimeout(settleTime, kMicroseconds, nullptr);
  settleTimer.start(nullptr);
}

void tADCConfigQenA::commit(tStatus2& status) {
  const bool wantsSlowMode = settings().adcSpeedMode.get() == kSlowMode;
  if (wantsSlowMode == _isSlowMode) return;
  _helper.setADCMode(wantsSlowMode ? kSlowMode : kFastMode, status);
  if (status.isNotFatal()) _isSlowMode = wantsSlowMode;
}

}  // namespace nKTVIBR100
