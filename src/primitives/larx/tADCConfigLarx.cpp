#include "primitives/larx/tADCConfigLarx.h"

#include "core/tModuleStatic.h"
#include "primitives/larx/countdowns.h"

namespace nKTVIBR100 {
namespace {

constexpr tOrigin kOrigin{kComponentName, "tADCConfigLarx"};

constexpr u32 kCountdownMarginMicroseconds = 10;
constexpr u32 kSparePolls = 10;
constexpr u32 kRecoveryMilliseconds = 800;

tRegistered<tADCConfigLarxPrimitiveSupervisor> registration;

}  // namespace

tADCConfigLarx::tADCConfigLarx(tRegMapHelperLarx& helper, tTimerEfficient& settleTimer, u32 initialRatio, u32 resetTime,
                               tStatus2& status)
    : _helper(helper), _currentRatio(initialRatio) {
  _helper.setOversamplingRatio(initialRatio, status);
  resetAndWait(resetTime, status);
  settleTimer.setTimeout(resetTime, kMicroseconds, nullptr);
  settleTimer.start(nullptr);
}

void tADCConfigLarx::commit(tStatus2& status) {
  const u32 ratio = settings().oversamplingRatio.get();
  if (ratio == _currentRatio) return;
  _helper.setOversamplingRatio(ratio, status);
  if (status.isFatal()) return;
  _currentRatio = ratio;
  _hasRatioChanged = true;
}

void tADCConfigLarx::resetAndWait(u32 resetTime, tStatus2& status) {
  if (status.isFatal()) return;
  sleepAlongside<tTimerEfficient>(resetTime,
                                  [&] { _helper.writeRegister46(resetTime + kCountdownMarginMicroseconds, status); });
  const u32 pollLimit = resetTime / kMicrosecondsPerPoll + kSparePolls;
  if (!comesToZero([&] { return _helper.readRegister46(status); }, pollLimit, status)) {
    return kOrigin.raise(status, kErrorConverterResetTimeout);
  }
  if (_helper.readRegister42Bit4(status) != 0) kOrigin.raise(status, kErrorConverterResetTimeout);

  runAnyway(status, [](tStatus2& own) { sleepFor<tTimerPrecise>(kRecoveryMilliseconds, kMilliseconds, &own.code()); });
  runAnyway(status, [&](tStatus2& own) { _helper.pulseRegister5Bit1(own); });
}

}  // namespace nKTVIBR100
