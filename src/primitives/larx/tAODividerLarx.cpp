/*
 * Waits for the output to settle when its divider is synchronised and when the output stops. Both
 * share waitSettled, which starts a countdown in register 47, sleeps for the same time and then
 * polls until the register reads zero. The supervisor remembers that it was started, so that its
 * cleanup can still issue a stop.
 */
#include "primitives/larx/tAODividerLarx.h"

#include "core/tModuleStatic.h"
#include "primitives/larx/countdowns.h"

namespace nKTVIBR100 {
namespace {

constexpr u32 kMicrosecondsAfterSync = 64000;
// The efficient timebase ticks too slowly for anything shorter.
constexpr u32 kLongestPreciseWait = 10000;
constexpr u32 kSpareSettlePolls = 5;
constexpr u32 kSpareSyncPolls = 100;

class tAODividerLarxPrimitiveSupervisor final
    : public tDividerSupervisor<tAODividerLarxPrimitiveSupervisor, tAODividerLarxPrimitiveSettings, tAODividerLarx> {
 public:
  static constexpr i32 kMissingDDSCode = nKTKLM100::kErrorBadCast;

  ~tAODividerLarxPrimitiveSupervisor() override { letGo(); }

  void cleanup(tStatus2& /*status*/) override {
    // The caller's status is not used, so an earlier error does not keep the stop from being
    // tried. Whatever the stop raises is cleared before the base class cleans up.
    tStatus2 dropped;
    if (_isStarted) control(kControlStop, nullptr, nullptr, dropped);
    tDividerSupervisor::cleanup(dropped.clear());
  }

 private:
  void onCommand(u32 code, iControlParameterBlock* in, iControlParameterBlock* out, tStatus2& status) override {
    if (code == kControlStart) {
      _isStarted = true;
    } else if (code == kControlStop) {
      if (holdsDivider(status)) hardware().settleOnStop(status);
      // Cleared even if the divider is not held or the wait fails, so that cleanup does not stop a
      // second time.
      _isStarted = false;
    } else {
      tDividerSupervisor::onCommand(code, in, out, status);
    }
  }

  bool _isStarted = false;
};

tRegistered<tAODividerLarxPrimitiveSupervisor> registration;

}  // namespace

tAODividerLarx::tAODividerLarx(tRegMapHelperLarx& helper, u32 initialDivider, tStatus2& status)
    : tDividerLarx(helper, &tRegMapHelperLarx::setAODivider, initialDivider, {kComponentName, "tAODividerLarx"},
                   /*refusalLine=*/99, status) {}

void tAODividerLarx::settleOnStop(tStatus2& status) {
  waitSettled(settings().stopSettleTime.get(), kErrorAOStopTimeout, status);
}

void tAODividerLarx::waitForSync(tStatus2& status) {
  const u32 microseconds = settings().syncSettleTime.get();
  waitSettled(microseconds, kErrorAOSynchronisationTimeout, status);
  // The spare polls keep the limit at 100 or more, however short the configured time is.
  const u32 pollLimit = microseconds / kMicrosecondsPerPoll + kSpareSyncPolls;
  if (!comesToZero([&] { return _helper.readRegister25Bit6(status); }, pollLimit, status)) {
    _origin.raise(status, kErrorAOSynchronisationTimeout);
  }
}

void tAODividerLarx::settleAfterSync(tStatus2& status) {
  waitSettled(kMicrosecondsAfterSync, kErrorDividerSettleTimeout, status);
}

void tAODividerLarx::waitSettled(u32 microseconds, i32 errorCode, tStatus2& status) {
  // Without this an operation that has already failed would still sleep for the whole time.
  if (status.isFatal()) return;
  const auto startCountdown = [&] { _helper.writeRegister47(microseconds, status); };
  // A wait of exactly 10000 still uses the precise timer; 10001 goes to the efficient one.
  if (microseconds <= kLongestPreciseWait) {
    sleepAlongside<tTimerPrecise>(microseconds, startCountdown);
  } else {
    sleepAlongside<tTimerEfficient>(microseconds, startCountdown);
  }
  const u32 pollLimit = microseconds / kMicrosecondsPerPoll + kSpareSettlePolls;
  if (!comesToZero([&] { return _helper.readRegister47(status); }, pollLimit, status)) _origin.raise(status, errorCode);
}

}  // namespace nKTVIBR100
