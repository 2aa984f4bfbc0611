#include "tests/faults/tSweepTest.h"

// The power fails in the middle of an EEPROM write, and the board is attached again. What the EEPROM then holds is
// either what it held before, or what the operation meant it to hold, or something that the checksum shows to be
// broken: a board that passes for calibrated must never carry a blend of two calibrations.

namespace nKTVIBR100 {
namespace {

enum class tOperation { kSelfCalibration, kExternalCommit, kRestore, kPasswordChange };

const char* nameOf(tOperation operation) {
  constexpr const char* kNames[] = {"self-calibration", "external commit", "restore", "password change"};
  return kNames[static_cast<int>(operation)];
}

void PrintTo(tOperation operation, std::ostream* out) { *out << nameOf(operation); }

class tPowerCutTest : public tSweepTest, public testing::WithParamInterface<std::tuple<nSim::tModel, tOperation>> {
 protected:
  struct tOutcome {
    tImage before;
    tImage after;
    u32 pageWrites;
  };

  const nSim::tModel& model() const { return std::get<0>(GetParam()); }
  tOperation operation() const { return std::get<1>(GetParam()); }

  // Brings the board to where the operation can begin.
  void prepare() {
    switch (operation()) {
      case tOperation::kExternalCommit:
        open();
        adjustAI();
        // The clock is left out: its adjustment takes a hundred times as long, for one more word to store.
        if (board->getModel().outputCount > 0) adjustAllAO();
        return;
      case tOperation::kRestore:
        return fillExternalArea();
      default:
        return;
    }
  }
  void run() {
    switch (operation()) {
      case tOperation::kSelfCalibration:
        return manager->selfCalibrate(status);
      case tOperation::kExternalCommit:
        return close(kCommit);
      case tOperation::kRestore:
        return manager->restoreLastExternalCalibrationConstants(status);
      case tOperation::kPasswordChange:
        return manager->changeExtCalPassword(u"ZV", u"1234", status);
    }
  }

  // The operation on a board that keeps its power.
  tOutcome runWhole() {
    begin(model());
    prepare();
    EXPECT_TRUE(isClean(status)) << "preparing";
    tOutcome outcome{board->getEEPROM(), {}, board->getPageWriteCount()};
    run();
    EXPECT_TRUE(isClean(status)) << "without a cut";
    outcome.after = board->getEEPROM();
    outcome.pageWrites = board->getPageWriteCount() - outcome.pageWrites;
    end();
    return outcome;
  }

  // The same, with the power lost in this page write and the board attached again afterwards.
  void cutAt(u32 pageWrite, u32 bytesStored, const tOutcome& whole) {
    begin(model());
    prepare();
    status.clear();
    ASSERT_TRUE(board->getEEPROM() == whole.before) << "the board did not begin as before";
    board->cutPowerAtPageWrite(pageWrite, bytesStored);
    run();
    EXPECT_TRUE(std::exchange(status, {}).isFatal()) << "the operation reported success";
    EXPECT_FALSE(board->isAnswering()) << "the page write never came";
    board->powerCycle();

    attachAgain();
    EXPECT_TRUE(isClean(status)) << "attaching again";
    const tImage held = board->getEEPROM();
    if (held.hasValidChecksum()) {
      EXPECT_TRUE(held == whole.before || held == whole.after) << "a blend passes as valid: " << blend(held, whole);
      expectAllToGive(0);
    } else {
      // No ordinary commit goes ahead, and only a calibration may give the EEPROM a new checksum.
      expectAllToGive(-200152);
      manager->setUserDefinedInfo(u"lab", status);
      EXPECT_TRUE(takeCode(status, -200152)) << "storing user information";
      EXPECT_TRUE(board->getEEPROM() == held) << "the broken EEPROM was written";
    }
    end();
  }

  // Where the image has something of both.
  static std::string blend(const tImage& held, const tOutcome& whole) {
    std::string where;
    for (std::size_t address = 2; address < held.bytes.size(); ++address) {
      const u8 byte = held.bytes[address];
      if (byte == whole.before.bytes[address] && byte == whole.after.bytes[address]) continue;
      where += " " + std::to_string(address) + (byte == whole.before.bytes[address] ? "(old)" : "(new)");
    }
    return where;
  }
};

TEST_P(tPowerCutTest, LeavesTheOldStateTheNewOrABadChecksum) {
  const tOutcome whole = runWhole();
  ASSERT_FALSE(HasFailure());
  ASSERT_GT(whole.pageWrites, 0U);
  ASSERT_FALSE(whole.after == whole.before);
  // Nothing of the write arrives, or only its first byte, or its first three: most of a word.
  for (u32 pageWrite = 1; pageWrite <= whole.pageWrites; ++pageWrite) {
    for (const u32 bytesStored : {0, 1, 3}) {
      std::ostringstream name;
      name << nameOf(operation()) << " on " << model().name << ", power lost in page write " << pageWrite << " of "
           << whole.pageWrites << " with " << bytesStored << " bytes stored";
      const tSweepStep step(name.str());
      cutAt(pageWrite, bytesStored, whole);
      if (HasFailure()) return;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryModel, tPowerCutTest,
                         testing::Combine(testing::ValuesIn(kSweptModels),
                                          testing::Values(tOperation::kSelfCalibration, tOperation::kExternalCommit,
                                                          tOperation::kRestore, tOperation::kPasswordChange)),
                         [](const auto& info) {
                           return testNameOf(std::get<0>(info.param), nameOf(std::get<1>(info.param)));
                         });

}  // namespace
}  // namespace nKTVIBR100
