/*
 * Programs the input divider and waits for the input to settle. After a synchronisation the wait
 * is a sleep, a polled busy bit and a fixed settling time; without one it is added up from
 * settings, with an extra share if the converter ratio or the divider has changed. The supervisor
 * looks up the ADC configuration at link and hands its hardware to the divider at bind, because
 * the wait without a synchronisation cannot do without it.
 */
#include "primitives/larx/tAIDividerLarx.h"

#include "core/tModuleStatic.h"
#include "primitives/larx/countdowns.h"
#include "primitives/larx/tADCConfigLarx.h"

namespace nKTVIBR100 {
namespace {

constexpr u32 kMicrosecondsAfterSync = 96000;
constexpr u32 kSettlePolls = 100;

class tAIDividerLarxPrimitiveSupervisor final
    : public tDividerSupervisor<tAIDividerLarxPrimitiveSupervisor, tAIDividerLarxPrimitiveSettings, tAIDividerLarx> {
 public:
  static constexpr i32 kMissingDDSCode = kErrorNullPointer;

  ~tAIDividerLarxPrimitiveSupervisor() override { letGo(); }

 private:
  void onLink(iPeerLookup& peers, tStatus2& status) override {
    tDividerSupervisor::onLink(peers, status);
    _adc = findPeer<tADCConfigLarxPrimitiveSupervisor>(peers, settings().adcConfigPrimitiveID.get(), kErrorNullPointer,
                                                       status);
  }
  void onUnlink() override {
    tDividerSupervisor::onUnlink();
    _adc = nullptr;
  }
  void onBind(tStatus2& status) override {
    if (require(_adc, kErrorIllegalTransition, status)) hardware().setADCConfig(_adc->getHardware(), status);
    tDividerSupervisor::onBind(status);
  }
  void onUnbind() override {
    hardware().clearADCConfig();
    tDividerSupervisor::onUnbind();
  }
  void onCommand(u32 code, iControlParameterBlock* in, iControlParameterBlock* out, tStatus2& status) override {
    if (holdsDivider(status)) tDividerSupervisor::onCommand(code, in, out, status);
  }

  tADCConfigLarxPrimitiveSupervisor* _adc = nullptr;
};

tRegistered<tAIDividerLarxPrimitiveSupervisor> registration;

}  // namespace

tAIDividerLarx::tAIDividerLarx(tRegMapHelperLarx& helper, u32 initialDivider, tStatus2& status)
    : tDividerLarx(helper, &tRegMapHelperLarx::setAIDivider, initialDivider, {kComponentName, "tAIDividerLarx"},
                   /*refusalLine=*/101, status) {}

void tAIDividerLarx::setADCConfig(tADCConfigLarx* adc, tStatus2& status) {
  // A null pointer or a status that is already fatal leaves the previous pointer in place.
  if (adc == nullptr) _origin.raise(status, kErrorNullPointer);
  if (status.isNotFatal()) _adc = adc;
}

void tAIDividerLarx::waitForSync(tStatus2& status) {
  const u32 microseconds = settings().syncSettleTime.get();
  sleepFor<tTimerEfficient>(microseconds, kMicroseconds);
  // The poll limit comes from the same setting as the sleep, so a longer settling time also allows
  // more polls.
  if (!comesToZero([&] { return _helper.readRegister42Bit4(status); }, microseconds / kMicrosecondsPerPoll, status)) {
    _origin.raise(status, kErrorConverterBusy);
  }
}

void tAIDividerLarx::settleAfterSync(tStatus2& status) { waitSettled(kMicrosecondsAfterSync, status); }

void tAIDividerLarx::settleWithoutSync(tStatus2& status) {
  if (_adc == nullptr) return _origin.raise(status, kErrorNullPointer);
  // Both changes are taken before they are combined: inside the || a changed ratio would skip
  // takeDividerChange. The extra time is added once even if both have changed. With times of 100,
  // 20 and 500 the wait is 620 after a change and 120 otherwise.
  const bool hasRatioChanged = _adc->takeRatioChange();
  const bool hasDividerChanged = takeDividerChange();
  const u32 forChange = hasRatioChanged || hasDividerChanged ? settings().clockChangeSettleTime.get() : 0;
  waitSettled(settings().settleTime.get() + settings().extraSettleTime.get() + forChange, status);
}

void tAIDividerLarx::waitSettled(u32 microseconds, tStatus2& status) {
  // The register gets the same number of microseconds that the host sleeps, so the polls only have
  // to cover what is left.
  sleepAlongside<tTimerEfficient>(microseconds, [&] { _helper.writeRegister45(microseconds, status); });
  if (!comesToZero([&] { return _helper.readRegister45(status); }, kSettlePolls, status)) {
    _origin.raise(status, kErrorDividerSettleTimeout);
  }
}

}  // namespace nKTVIBR100
