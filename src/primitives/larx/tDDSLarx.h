#pragma once

#include "core/timers.h"
#include "primitives/tConfiguredBy.h"
#include "primitives/tSupervisorOf.h"
#include "regmap/tRegMapHelperLarx.h"
#include "settings/tDDSLarxPrimitiveSettings.h"

namespace nKTVIBR100 {

// The synthesizer from which both the input and the output clock are divided. Its first user chooses the tuning word;
// later ones are told the word, and have to make do with it.
class tDDSLarx final : public tConfiguredBy<tDDSLarxPrimitiveSettings> {
 public:
  static constexpr bool kIsShared = true;

  // What one holder has asked for and not yet given back.
  struct tClaim {
    bool isUser = false;
    bool hasChosenWord = false;
  };

  struct tAnswer {
    bool isApplied = false;  // the request chose the word
    bool isParked = false;
    u32 word = 0;  // on the board
  };

  // The settle timer is the one that a converter reset starts.
  tDDSLarx(tRegMapHelperLarx& helper, tTimerEfficient& settleTimer, u32 initialWord, tStatus2& status);

  // The requester's settings serve when those of the last to reserve have been withdrawn.
  tAnswer applyRequest(u32 word, bool disable, const tDDSLarxPrimitiveSettings& requester, tClaim& claim,
                       tStatus2& status);
  // The word stays on the board. A disabled synthesizer gets its first word back, whoever disabled it.
  void release(tClaim& claim, tStatus2& status);

  // Boards that are to run in step wait on a common word, until a divider has synchronised them and refreshes it.
  void setParkMode(bool isParked) { _isParked = isParked; }
  void refresh(tStatus2& status);
  bool wasLastAskedToDisable() const { return _wasLastAskedToDisable; }

 private:
  void setTuningWord(u32 word, tStatus2& status);
  void writeWord(u32 word, bool isDisabling, tStatus2& status);

  tRegMapHelperLarx& _helper;
  tTimerEfficient& _settleTimer;
  const u32 _restoreWord;
  u32 _requestedWord;
  u32 _currentWord;
  u32 _userCount = 0;
  bool _isParked = false;
  bool _isDisabled = false;
  bool _wasLastAskedToDisable = false;
};

class tDDSLarxPrimitiveSupervisor final
    : public tSupervisorOf<tDDSLarxPrimitiveSupervisor, tDDSLarxPrimitiveSettings, tDDSLarx> {
 public:
  static constexpr tSupervisorTraits kTraits{.intake = tIntake::kMerge, .steps = tSteps::kUntracked};
  // The blocks of kDDSLarxRequestTuningWord: the word and whether to disable; the three members of a tAnswer.
  static constexpr std::size_t kRequestSize = sizeof(u32) + sizeof(u8);
  static constexpr std::size_t kAnswerSize = 2 * sizeof(u8) + sizeof(u32);

  // The synthesizer outlives its holders, so a request may not outlive the supervisor that made it.
  ~tDDSLarxPrimitiveSupervisor() override { giveBack(); }
  void cleanup(tStatus2& status) override;

 private:
  // Whatever order the framework takes the task down in, the request goes before the hardware object does.
  void onUnbind() override { giveBack(); }
  void onCommand(u32 code, iControlParameterBlock* in, iControlParameterBlock* out, tStatus2& status) override;
  void requestTuningWord(iControlParameterBlock* in, iControlParameterBlock* out, tStatus2& status);
  void uncommit(tStatus2& status);
  void giveBack();

  tDDSLarx::tClaim _claim;
  // From a request to the uncommit that follows it; only while the hardware object is held.
  bool _isCommitted = false;
};

}  // namespace nKTVIBR100
