#include <set>

#include "tests/faults/tSweepTest.h"
#include "tests/support/tWatchdog.h"

// A board stops answering in the middle of some work: from then on its reads give all ones and its writes are lost.
// The module must neither crash nor hang, must notice at its next self-test, and must work as before once the board
// answers again and has been reset.

namespace nKTVIBR100 {
namespace {

enum class tWork { kAttach, kAcquisition, kEEPROMCommand, kCalibration };

const char* nameOf(tWork work) {
  constexpr const char* kNames[] = {"attach", "acquisition", "EEPROM command", "self-calibration"};
  return kNames[static_cast<int>(work)];
}

void PrintTo(tWork work, std::ostream* out) { *out << nameOf(work); }

class tSilenceTest : public tSweepTest, public testing::WithParamInterface<std::tuple<nSim::tModel, tWork>> {
 protected:
  // So many runs, spread evenly over the accesses of the work.
  static constexpr u64 kStridedRuns = 40;

  const nSim::tModel& model() const { return std::get<0>(GetParam()); }
  tWork work() const { return std::get<1>(GetParam()); }

  // A board for the work to begin on.
  void prepare() {
    if (work() != tWork::kAttach) return begin(model());
    tOSKSysInfo::setTime(kStartOf2020);
    board = &plugIn(model());
    isLarx = model().family == nSim::tFamily::kLarx;
    // It needs its download.
    board->powerCycle();
  }
  // Answers whether the device is attached afterwards.
  bool run() {
    switch (work()) {
      case tWork::kAttach:
        device = &install(*board, {.keepsPower = true});
        return std::exchange(status, {}).isNotFatal();
      case tWork::kAcquisition:
        status = tStatus2(acquire());
        return true;
      case tWork::kEEPROMCommand:
        manager->setUserDefinedInfo(u"lab", status);
        return true;
      case tWork::kCalibration:
        manager->selfCalibrate(status);
        return true;
    }
    return false;
  }

  // The bus accesses that the work makes on a board that answers.
  nSim::tTraffic recordWork() {
    prepare();
    board->recordTraffic();
    EXPECT_TRUE(run());
    EXPECT_TRUE(isClean(status));
    nSim::tTraffic traffic = board->takeTraffic();
    board->recordTraffic(false);
    end();
    return traffic;
  }

  // How many accesses a board answers before it falls silent, in each run of the sweep. Where the same few accesses
  // repeat, as in the bits of an EEPROM transfer, one silence is much like the next; so an access is taken when the
  // eight before it, by register and direction, have not come in that order before. A stride through the whole adds
  // the moments in between, such as those after each page that an EEPROM write has stored. A calibration is long
  // enough to be taken at the stride alone.
  std::set<u64> chooseSilences(const nSim::tTraffic& traffic) const {
    std::set<u64> silences;
    for (u64 answered = 0; answered < traffic.size(); answered += traffic.size() / kStridedRuns | 1) {
      silences.insert(answered);
    }
    if (work() == tWork::kCalibration) return silences;

    constexpr std::size_t kContext = 8;
    std::set<std::vector<std::pair<bool, u32>>> seen;
    std::vector<std::pair<bool, u32>> context;
    for (u64 answered = 0; answered < traffic.size(); ++answered) {
      if (seen.insert(context).second) silences.insert(answered);
      const nSim::tAccess& access = traffic[answered];
      context.emplace_back(access.isWrite, access.target == nSim::tAccess::kOther ? access.offset : access.index);
      if (context.size() > kContext) context.erase(context.begin());
    }
    return silences;
  }

  // The board stops answering after so many accesses of the work.
  void silenceAfter(u64 answered, const std::string& step) {
    prepare();
    board->stopAnswering(answered);
    _watchdog.arm(step + ": the work");
    const bool isAttached = run();
    if (std::exchange(status, {}).isNotFatal()) {
      EXPECT_TRUE(board->getEEPROM().hasValidChecksum()) << "the work reported success and left the EEPROM broken";
    }
    EXPECT_FALSE(board->isAnswering()) << "the work ended before the board fell silent";
    if (isAttached) {
      _watchdog.arm(step + ": the self-test of a silent board");
      EXPECT_NE(selfTest(), 0) << "a silent board passed its self-test";
    }

    board->answerAgain();
    _watchdog.arm(step + ": the reset");
    if (isAttached) {
      reset();
    } else {
      uninstall(*device);
      device = &install(*board, {.keepsPower = true});
    }
    EXPECT_TRUE(isClean(status)) << (isAttached ? "resetting" : "attaching again");
    // A write that the silence cut short can have left the EEPROM broken, which the board must then say.
    _watchdog.arm(step + ": the work after the reset");
    const bool isValid = board->getEEPROM().hasValidChecksum();
    expectAllToGive(isValid ? 0 : -200152);
    if (isValid && work() != tWork::kAttach) {
      _watchdog.arm(step + ": the work again");
      run();
      EXPECT_TRUE(isClean(status)) << "the work again";
    }
    _watchdog.disarm();
    end();
  }

 private:
  tWatchdog _watchdog;
};

TEST_P(tSilenceTest, NeitherCrashesNorHangsFailsItsSelfTestAndRecovers) {
  const nSim::tTraffic traffic = recordWork();
  ASSERT_FALSE(HasFailure());
  const std::set<u64> silences = chooseSilences(traffic);
  for (const u64 answered : silences) {
    std::ostringstream step;
    step << nameOf(work()) << " on " << model().name << ", silent after " << answered << " of " << traffic.size()
         << " accesses";
    const tSweepStep noted(step.str());
    silenceAfter(answered, step.str());
    if (HasFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(
    EveryModel, tSilenceTest,
    testing::Combine(testing::ValuesIn(kSweptModels),
                     testing::Values(tWork::kAttach, tWork::kAcquisition, tWork::kEEPROMCommand, tWork::kCalibration)),
    [](const auto& info) { return testNameOf(std::get<0>(info.param), nameOf(std::get<1>(info.param))); });

}  // namespace
}  // namespace nKTVIBR100
