#pragma once

#include "core/iCompositeTimerTimeout.h"
#include "core/timers.h"
#include "primitives/tConfiguredBy.h"
#include "regmap/tRegMapHelperQenA.h"
#include "settings/tDDSQenAPrimitiveSettings.h"

namespace nKTVIBR100 {

class tADCConfigQenA;

// The synthesizer of the converters' clock. A commit does not wait for the new rate to settle: it leaves running timers
// behind, and they hold the acquisition's start back.
class tDDSQenA final : public tConfiguredBy<tDDSQenAPrimitiveSettings> {
 public:
  // The settle timer is the one that a converter reset starts.
  tDDSQenA(tRegMapHelperQenA& helper, tTimerEfficient& settleTimer, u32 defaultWord, tStatus2& status);
  ~tDDSQenA() override { withdrawTimers(0); }

  void setADCConfig(const tADCConfigQenA* adc, tStatus2& status);
  void clearADCConfig() { _adc = nullptr; }
  // A route asks for the next commit to release the clock together with those of other boards.
  void setSynchronisationPending(bool isPending) { _isSynchronisationPending = isPending; }

  void commit(tStatus2& status);
  void uncommit(tStatus2& status);
  // Uncommits a commit that has left its timers behind, which would hold back every later one.
  void bringToRest(tStatus2& status) {
    if (!_addedTimers.empty()) uncommit(status);
  }

 private:
  struct tAddedTimer {
    tTimerIdentifier composite;
    tTimerIdentifier timer;
  };

  void program(iCompositeTimerTimeout& composite, tStatus2& status);
  void writeWord(u32 word, bool isStop, tStatus2& status);
  // Remembers it, so that it can be withdrawn.
  void addTimer(iCompositeTimerTimeout& composite, const tTimerIdentifier& id, tStatus2& status);
  // All but the first `kept`.
  void withdrawTimers(std::size_t kept);

  tRegMapHelperQenA& _helper;
  tTimerEfficient& _settleTimer;
  const u32 _defaultWord;
  u32 _currentWord = 0;
  bool _isStopped = false;
  bool _isSynchronisationPending = false;
  const tADCConfigQenA* _adc = nullptr;
  std::vector<tAddedTimer> _addedTimers;
};

}  // namespace nKTVIBR100
