#include "primitives/qenx/tDDSQenA.h"

#include "core/tModuleStatic.h"
#include "core/tShareableCompositeTimerRegistrar.h"
#include "primitives/qenx/tADCConfigQenA.h"

namespace nKTVIBR100 {
namespace {

constexpr tOrigin kOrigin{kComponentName, "tDDSQenA"};

class tDDSQenAPrimitiveSupervisor final
    : public tSupervisorOf<tDDSQenAPrimitiveSupervisor, tDDSQenAPrimitiveSettings, tDDSQenA> {
 public:
  static constexpr tSupervisorTraits kTraits{
      .intake = tIntake::kMerge, .steps = tSteps::kCommitAndUncommit, .restartsOnInitialize = true};

 private:
  void onLink(iPeerLookup& peers, tStatus2& status) override {
    _adc = findPeer<tADCConfigQenAPrimitiveSupervisor>(peers, settings().adcConfigPrimitiveID.get(), kErrorNullPointer,
                                                       status);
  }
  void onUnlink() override { _adc = nullptr; }
  void onBind(tStatus2& status) override {
    if (require(_adc, kErrorIllegalTransition, status)) hardware().setADCConfig(_adc->getHardware(), status);
  }
  void onUnbind() override { hardware().clearADCConfig(); }
  void onCommit(tStatus2& status) override { hardware().commit(status); }
  void onUncommit(tStatus2& status) override { hardware().uncommit(status); }

  tADCConfigQenAPrimitiveSupervisor* _adc = nullptr;
};

tRegistered<tDDSQenAPrimitiveSupervisor> registration;

}  // namespace

tDDSQenA::tDDSQenA(tRegMapHelperQenA& helper, tTimerEfficient& settleTimer, u32 defaultWord, tStatus2& status)
    : _helper(helper), _settleTimer(settleTimer), _defaultWord(defaultWord) {
  if (status.isFatal()) return;
  // The power-on reset.
  _helper.setRegister17Bit0(1, status);
  _helper.setRegister17Bit0(0, status);
  sleepFor<tTimerEfficient>(1, kMilliseconds);
  writeWord(_defaultWord, /*isStop=*/false, status);
}

void tDDSQenA::setADCConfig(const tADCConfigQenA* adc, tStatus2& status) {
  if (adc == nullptr) kOrigin.raise(status, kErrorNullPointer);
  if (status.isNotFatal()) _adc = adc;
}

void tDDSQenA::commit(tStatus2& status) {
  auto* composite = tShareableCompositeTimerRegistrar::findTimer(settings().compositeTimer.get(), status);
  if (composite == nullptr) return;
  const std::size_t earlierTimers = _addedTimers.size();
  program(*composite, status);
  // No uncommit follows a failed commit, and a timer left behind would make every later commit fail. A release stays
  // pending, so that the next commit starts its timer again.
  if (status.isFatal()) return withdrawTimers(earlierTimers);
  if (!settings().stop.get()) _isSynchronisationPending = false;
}

void tDDSQenA::program(iCompositeTimerTimeout& composite, tStatus2& status) {
  const auto& wanted = settings();
  if (wanted.stop.get()) {
    writeWord(0, /*isStop=*/true, status);
  } else {
    if (wanted.tuningWord.get() != _currentWord) {
      _settleTimer.waitUntilExpired(nullptr);
      writeWord(wanted.tuningWord.get(), /*isStop=*/false, status);
    }
    if (_isSynchronisationPending) {
      addTimer(composite, wanted.resetTimer.get(), status);
      composite.setTimeout(wanted.resetTimer.get(), wanted.resetTime.get(), kMicroseconds, status);
      _helper.setRegister8Bit1(1, status);
      _helper.setRegister8Bit2(1, status);
      _helper.setRegister9Bit0(1, status);
      composite.startTimer(wanted.resetTimer.get(), status);
    }
  }

  addTimer(composite, wanted.settleTimer.get(), status);
  if (_adc == nullptr) return kOrigin.raise(status, kErrorNullPointer);
  composite.setTimeout(wanted.settleTimer.get(), wanted.extraSettleTime.get() + wanted.filterDelay.get(), kMicroseconds,
                       status);
  composite.startTimer(wanted.settleTimer.get(), status);
}

void tDDSQenA::uncommit(tStatus2& status) {
  if (status.isFatal()) return;
  withdrawTimers(0);
  if (_isStopped) writeWord(_defaultWord, /*isStop=*/false, status);
  _helper.setRegister8Bit1(0, status);
  _helper.setRegister8Bit2(0, status);
  _isSynchronisationPending = false;
}

void tDDSQenA::writeWord(u32 word, bool isStop, tStatus2& status) {
  _helper.writeDDSWord(word, status);
  if (status.isFatal()) return;
  _currentWord = word;
  _isStopped = isStop;
}

void tDDSQenA::addTimer(iCompositeTimerTimeout& composite, const tTimerIdentifier& id, tStatus2& status) {
  composite.addTimer(id, status);
  if (status.isNotFatal()) _addedTimers.push_back({settings().compositeTimer.get(), id});
}

void tDDSQenA::withdrawTimers(std::size_t kept) {
  // In the order in which they were added: the release timer before the commit timer.
  const auto first = _addedTimers.begin() + static_cast<std::ptrdiff_t>(kept);
  for (auto added = first; added != _addedTimers.end(); ++added) {
    // The composite timer may be another device's, and gone by now.
    tStatus2 dropped;
    auto* composite = tShareableCompositeTimerRegistrar::findTimer(added->composite, dropped);
    if (composite != nullptr) composite->removeTimer(added->timer, dropped);
  }
  _addedTimers.erase(first, _addedTimers.end());
}

}  // namespace nKTVIBR100
