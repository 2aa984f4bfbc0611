/*
 * Runs the calibration managers of both families through the same tests on a simulated board:
 * passwords, user information, self-calibration, adjustments, restoring and failures in between.
 * The fixture's layout and isLarx carry the differences, so one test can build the expected EEPROM
 * image for either family. An external calibration goes from open through adjustments to close,
 * and the adjustments reach the chip only with a commit. A recording driver proxy shows when the
 * driver is told to begin and end a calibration, and the last tests cover a remote host and the
 * adjust functions.
 */
#include "calibration/larx/tCalibrationManagerLarx.h"
#include "calibration/larx/tFPGAUpdatorLarxRuntimeManager.h"
#include "calibration/qenx/tCalibrationManagerQenx.h"
#include "calibration/qenx/tFPGAUpdatorQenxRuntimeManager.h"
#include "core/controlCodes.h"
#include "platform/diagnostics/tTrace.h"
#include "primitives/larx/tEEPROMCalMapLarx.h"
#include "primitives/qenx/tEEPROMCalMapQenx.h"
#include "tests/calibration/tManagerTest.h"

namespace nKTVIBR100 {
namespace {

using nKTCAL100::iCalibrationManager;

class tEitherManagerTest : public tManagerTest, public testing::WithParamInterface<nSim::tModel> {
 protected:
  void SetUp() override { start(GetParam()); }

  bool opensWith(const std::u16string& password) {
    open(password);
    const bool hasOpened = status.isNotFatal();
    // A refusal may only be -200110. It is taken out of the status first, because the cancel below
    // must come out clean whether or not the open worked.
    if (!hasOpened) {
      EXPECT_TRUE(takeCode(status, -200110));
    }
    close(kCancel);
    EXPECT_TRUE(isClean(status));
    return hasOpened;
  }
};

INSTANTIATE_TEST_SUITE_P(BothFamilies, tEitherManagerTest, testing::Values(nSim::kPCIQenB, nSim::kPXILarA));

TEST_P(tEitherManagerTest, OpensWithTheTextOfEitherFieldAndNoOther) {
  for (const auto* password : {u"ZV", u"KZRW"}) EXPECT_TRUE(opensWith(password));
  // These differ from a stored password by case or by missing or extra characters, so the whole
  // text has to count.
  for (const auto* password : {u"", u"Z", u"zv", u"ZVX", u"KZRWX"}) EXPECT_FALSE(opensWith(password));
  // The last opens were refused, so this is still the handle from the earlier successful ones.
  EXPECT_EQ(handle, reinterpret_cast<std::uintptr_t>(manager));

  // A handle of 0 names no manager, and both calls refuse it.
  handle = 0;
  open();
  EXPECT_TRUE(takeCode(status, -200112));
  close(kCancel);
  EXPECT_TRUE(takeCode(status, -200112));
}

TEST_P(tEitherManagerTest, ABlankSecondFieldMatchesNothing) {
  editEEPROM([&](tImage& image) { image.putText(layout.secondPassword, ""); });
  EXPECT_FALSE(opensWith(u""));
  editEEPROM([&](tImage& image) { std::fill_n(image.bytes.begin() + layout.secondPassword, 10, 0xFF); });
  // Four characters of 0xFFFF are what the field would seem to hold when its ten bytes are 0xFF.
  EXPECT_FALSE(opensWith(std::u16string(4, 0xFFFF)));

  // Only a blank second field is left out of the comparison: an empty first password is a real
  // one.
  manager->changeExtCalPassword(u"ZV", u"", status);
  EXPECT_TRUE(opensWith(u""));
}

TEST_P(tEitherManagerTest, NothingIsAdjustedOrCommittedWithoutThePassword) {
  const tImage before = board->getEEPROM();
  const auto expectRefusal = [&] {
    adjustAI();
    EXPECT_TRUE(takeCode(status, -223000));
    adjust();
    EXPECT_TRUE(takeCode(status, -223000));
    close(kCommit);
    EXPECT_TRUE(takeCode(status, -223000));
    EXPECT_TRUE(holds(before));
    // A device goes offline only when nothing of it is held.
    send(*device, kDriverControlGoOffline);
    // Back online for the next round, since expectRefusal runs three times.
    send(*device, kDriverControlGoOnline);
    EXPECT_TRUE(isClean(status));
  };
  expectRefusal();

  open(u"XX");
  EXPECT_TRUE(takeCode(status, -200110));
  EXPECT_EQ(handle, 1U);
  expectRefusal();

  open();
  adjust();
  close(kCancel);
  EXPECT_TRUE(isClean(status));
  expectRefusal();
}

TEST_P(tEitherManagerTest, ChangesThePasswordAndNothingElse) {
  tImage expected = board->getEEPROM();
  manager->changeExtCalPassword(u"ZV", u"12345", status);
  EXPECT_TRUE(takeCode(status, -200109));
  manager->changeExtCalPassword(u"VZ", u"1234", status);
  EXPECT_TRUE(takeCode(status, -200110));
  EXPECT_TRUE(holds(expected));

  manager->changeExtCalPassword(u"ZV", u"1234", status);
  expected.putText(layout.password, "1234");
  EXPECT_TRUE(holds(expected));
  EXPECT_FALSE(opensWith(u"ZV"));
  EXPECT_TRUE(opensWith(u"1234"));

  // The second password admits a change too, and it is the first field that changes.
  manager->changeExtCalPassword(u"KZRW", u"a", status);
  expected.putText(layout.password, "a");
  EXPECT_TRUE(holds(expected));
}

TEST_P(tEitherManagerTest, KeepsFourCharactersOfUserInformation) {
  tImage expected = board->getEEPROM();
  manager->setUserDefinedInfo(u"bench", status);
  // The code is positive, a warning: the text is cut to four characters and still stored.
  EXPECT_TRUE(takeCode(status, 200013));
  expected.putText(layout.userInfo, "benc");
  EXPECT_TRUE(holds(expected));
  EXPECT_TRUE(manager->getUserDefinedInfo(status) == u"benc");

  manager->setUserDefinedInfo(u"\u03A9", status);
  EXPECT_TRUE(manager->getUserDefinedInfo(status) == u"\u03A9");
  // The one character is followed by a zero unit, and both are read here as one 32-bit word.
  EXPECT_EQ(board->getEEPROM().get(layout.userInfo), 0x03A9U);
  EXPECT_EQ(manager->getUserDefinedInfoMaxSize(status), 4U);
  EXPECT_TRUE(isClean(status));
}

TEST_P(tEitherManagerTest, SelfCalibrationWritesOnlyTheWorkingArea) {
  tImage expected = board->getEEPROM();
  if (isLarx) larx().setTemperature(31.625);
  manager->selfCalibrate(status);
  ASSERT_TRUE(isClean(status));

  const u64 date = secondsOf(manager->getLastCalibrationDateAndTime(kSelf, status));
  // The date goes into the expected image as the manager gave it, so it is bounded here first;
  // otherwise a wrong one would pass.
  EXPECT_GT(date, kSecondsFrom1904To1970 + kStartOf2020 + 10);
  EXPECT_NEAR(date, secondsOf(tOSKSysInfo::getTime()), 3);
  const tImage stored = board->getEEPROM();
  EXPECT_NE(stored.get(layout.constants), kUnityGain);
  copy(stored, layout.constants, expected, layout.constants, layout.constantsSize);
  putTimeStamp(expected, layout.timeStamp, date);
  // The temperature is kept as decimal digits: 31.625 becomes 31.6250, or 0x00316250. A Qenx board
  // holds 0 here.
  expected.put(layout.temperature, isLarx ? 0x00316250 : 0);
  EXPECT_TRUE(holds(expected));

  // It is not an adjustment, so the next commit has nothing to store.
  open();
  close(kCommit);
  EXPECT_TRUE(isClean(status));
  EXPECT_TRUE(holds(expected));
}

TEST_P(tEitherManagerTest, AFailedSelfCalibrationStoresNothingAndEndsAnExternalOne) {
  const tImage before = board->getEEPROM();
  open();
  adjust();
  // Half a volt of offset makes the self-calibration fail. That also ends the open calibration, so
  // the commit below finds none.
  board->setInputError(1, {.offsetVolts = 0.5});
  manager->selfCalibrate(status);
  EXPECT_TRUE(takeCode(status, -200717));
  close(kCommit);
  EXPECT_TRUE(takeCode(status, -223000));
  EXPECT_TRUE(holds(before));

  // Going offline succeeds only if the failed run has let go of the device. Once offline, a
  // self-calibration is refused with -200324.
  send(*device, kDriverControlGoOffline);
  EXPECT_TRUE(isClean(status));
  manager->selfCalibrate(status);
  EXPECT_TRUE(takeCode(status, -200324));
}

TEST_P(tEitherManagerTest, CancelledConstantsAreNotStoredAndEndWithTheManager) {
  const tImage before = board->getEEPROM();
  open();
  adjust();
  // An action value of 7 ends the calibration without storing, as a cancel does.
  close(static_cast<nKTCAL100::tEndCalAction>(7));
  EXPECT_TRUE(holds(before));
  EXPECT_NE(wordInForce(adjustedWord()), kUnityGain);

  // Nor does the next external calibration inherit them.
  open();
  // A commit with no adjustment of its own stores nothing, although the cancelled constants were
  // still in force before it.
  close(kCommit);
  open();
  adjust();
  renewManager();
  EXPECT_TRUE(isClean(status));
  EXPECT_EQ(wordInForce(adjustedWord()), kUnityGain);
  EXPECT_TRUE(holds(before));
}

TEST_P(tEitherManagerTest, ACommitAfterAFailedAdjustmentStoresNothing) {
  const tImage before = board->getEEPROM();
  open();
  adjust();
  adjustAI(4);
  EXPECT_TRUE(takeCode(status, -200153));
  // The failed adjustment came last, so the commit has nothing to store, and that is not an error.
  close(kCommit);
  EXPECT_TRUE(isClean(status));
  EXPECT_TRUE(holds(before));
}

TEST_P(tEitherManagerTest, AResetTakesTheAdjustmentsAndTheCommitSaysSo) {
  const tImage before = board->getEEPROM();
  open();
  adjust();
  reset();
  EXPECT_TRUE(isClean(status));
  close(kCommit);
  EXPECT_TRUE(status.isFatal());
  EXPECT_TRUE(holds(before));

  // Trying a password gets hold of the EEPROM again, but cannot bring the adjustments back.
  status.clear();
  open();
  adjust();
  reset();
  open(u"XX");
  // What the first try after the reset reports is left open; only the second is held to a code.
  status.clear();
  open(u"XX");
  EXPECT_TRUE(takeCode(status, -200110));
  close(kCommit);
  EXPECT_TRUE(takeCode(status, -223000));
  EXPECT_TRUE(holds(before));
}

TEST_P(tEitherManagerTest, NoOtherOperationCostsAnOpenCalibrationItsAdjustments) {
  fillExternalArea();
  open();
  adjust();
  const u32 word = isLarx ? 8305552 : wordInForce(adjustedWord());  // 2^23 / 1.01

  manager->changeExtCalPassword(u"ZV", u"new", status);
  manager->setUserDefinedInfo(u"lab", status);
  EXPECT_TRUE(manager->getUserDefinedInfo(status) == u"lab");
  manager->restoreLastExternalCalibrationConstants(status);
  manager->getLastCalibrationDateAndTime(kExternal, status);
  if (isLarx) manager->getLastCalibrationTemperature(kExternal, status);
  EXPECT_TRUE(isClean(status));
  EXPECT_TRUE(board->getEEPROM().hasValidChecksum());
  // The password has changed, so the old one is refused, and this refusal must not cost the open
  // calibration its adjustments.
  open(u"ZV");
  EXPECT_TRUE(takeCode(status, -200110));

  close(kCommit);
  EXPECT_TRUE(isClean(status));
  const tImage stored = board->getEEPROM();
  EXPECT_EQ(stored.get(adjustedWord()), word);
  // The commit puts the adjustment into both areas, though the restore had just copied the
  // external constants over the working ones.
  EXPECT_EQ(stored.get(adjustedWord() + layout.toExternal), word);
  EXPECT_TRUE(stored.hasValidChecksum());
}

TEST_P(tEitherManagerTest, RestoreCopiesTheExternalAreaButNotItsReference) {
  fillExternalArea();
  tImage expected = board->getEEPROM();
  const auto restore = [&](u32 address, u32 count) {
    copy(expected, address + layout.toExternal, expected, address, count);
  };
  restore(layout.timeStamp, isLarx ? 16 : 12);  // with the temperature and any trim
  // The reference lies between the two copies and keeps the value it had in the working area.
  restore(layout.constants, layout.constantsSize);

  manager->restoreLastExternalCalibrationConstants(status);
  EXPECT_TRUE(holds(expected));
  EXPECT_EQ(wordInForce(layout.constants + 12), kUnityGain + 112);
  if (!isLarx) {
    EXPECT_EQ(readOffset("Dev1", 3), 144U);
  }
  renewManager();
  if (isLarx) {
    EXPECT_EQ(larx().getTrim(), 400U);
  }
  EXPECT_TRUE(isClean(status));
}

TEST_P(tEitherManagerTest, RestoreRefusesABlankExternalArea) {
  for (const u8 blank : {0x00, 0xFF}) {
    editEEPROM([&](tImage& image) {
      std::fill_n(image.bytes.begin() + layout.constants + layout.toExternal, layout.constantsSize, blank);
    });
    // The page count shows that the refusal comes before any write; comparing images would miss
    // the same bytes being written back.
    const u32 writes = board->getPageWriteCount();
    manager->restoreLastExternalCalibrationConstants(status);
    EXPECT_TRUE(takeCode(status, -200152));
    EXPECT_EQ(board->getPageWriteCount(), writes);
    EXPECT_EQ(wordInForce(layout.constants), kUnityGain);
  }
}

TEST_P(tEitherManagerTest, OnlyAnExternalCalibrationRevivesABoardWithABadChecksum) {
  fillExternalArea();
  tImage image = board->getEEPROM();
  // Flips a bit of the stored checksum itself, so the rest of the image, with the passwords, stays
  // as it was.
  image.bytes[0] ^= 1;
  board->setEEPROM(image);
  reset();
  open(u"XX");
  EXPECT_TRUE(takeCode(status, -200110));
  manager->selfCalibrate(status);
  EXPECT_TRUE(takeCode(status, -200152));
  manager->changeExtCalPassword(u"ZV", u"new", status);
  EXPECT_TRUE(takeCode(status, -200152));
  manager->setUserDefinedInfo(u"lab", status);
  EXPECT_TRUE(takeCode(status, -200152));
  manager->restoreLastExternalCalibrationConstants(status);
  EXPECT_TRUE(takeCode(status, -200152));
  EXPECT_TRUE(board->getEEPROM() == image);

  open();
  // A commit with an adjustment in it writes a valid checksum again.
  adjustAI();
  close(kCommit);
  EXPECT_TRUE(isClean(status));
  EXPECT_TRUE(board->getEEPROM().hasValidChecksum());
}

TEST_P(tEitherManagerTest, WithoutADeviceItGivesAnError) {
  // Created by class name alone, the manager has been given no device.
  const auto bare = nKTKLM100::createByName<iCalibrationManager>(
      isLarx ? "nKTVIBR100::tCalibrationManagerLarx" : "nKTVIBR100::tCalibrationManagerQenx", status.code());
  ASSERT_TRUE(bare);
  manager = bare.get();
  const std::function<void()> operations[] = {
      [&] { open(); },
      [&] { close(kCancel); },
      [&] { adjustAI(); },
      [&] { adjust(); },
      [&] { manager->selfCalibrate(status); },
      [&] { manager->restoreLastExternalCalibrationConstants(status); },
      [&] { manager->changeExtCalPassword(u"ZV", u"a", status); },
      [&] { manager->setUserDefinedInfo(u"a", status); },
      [&] { manager->getUserDefinedInfo(status); },
      [&] { manager->getLastCalibrationDateAndTime(kSelf, status); },
  };
  for (const auto& operation : operations) {
    operation();
    EXPECT_TRUE(takeCode(status, -223001)) << &operation - operations;
  }

  // These answers need no device and come even under a status that has already failed.
  tStatus2 failed(kErrorUnexpected);
  EXPECT_EQ(manager->getUserDefinedInfoMaxSize(failed), isLarx ? 4U : 0U);
  EXPECT_TRUE(manager->isSelfCalibrationSupported(failed));
  EXPECT_EQ(manager->getRecommendedExternalCalibrationInterval(failed), 12U);
}

TEST_P(tEitherManagerTest, AFailedAllocationInOpeningIsReportedAndLeavesItUsable) {
  // Each round lets the nth heap request fail, and n grows until opening needs fewer than n
  // requests, so the allocations on the way are hit one after another.
  for (u64 n = 1;; ++n) {
    broker->releaseCalibrationManager(status);
    const u64 before = tHeapMonitor::getRequestCount();
    tHeapMonitor::failRequest(n);
    manager = broker->acquireCalibrationManager(status);
    if (manager != nullptr) open();
    // The count is a running total, so the difference tells whether the nth request was reached.
    // It is read before the manager is acquired again below.
    const bool hasFailed = tHeapMonitor::getRequestCount() - before >= n;
    tHeapMonitor::failRequest(0);
    if (!hasFailed) break;
    ASSERT_TRUE(takeCode(status, -50352)) << "request " << n;

    manager = broker->acquireCalibrationManager(status);
    // The commit must be refused, since the failed open has left no calibration behind.
    close(kCommit);
    ASSERT_TRUE(takeCode(status, -223000)) << "request " << n;
  }
  close(kCommit);
  EXPECT_TRUE(isClean(status));
}

// The way to the device's driver, noting each control code and whether the device's FPGA updater was held as it came.
// It refuses one code, as a driver would whose routes are busy.
class tRecordingProxy final : public nKTWUL120::iDriverProxy {
 public:
  struct tCall {
    u32 code;
    bool wasUpdaterHeld;
    bool operator==(const tCall&) const = default;
    // GoogleTest finds this function by its name and uses it to print calls that do not match.
    friend void PrintTo(const tCall& call, std::ostream* out) {
      *out << call.code << (call.wasUpdaterHeld ? " with the updater held" : "");
    }
  };
  struct tLog {
    std::function<bool()> isUpdaterHeld;
    // Left at 0 when nothing is to be refused.
    u32 refusedCode = 0;
    std::vector<tCall> calls;
  };

  // The log is kept by reference and passed on to clones, so it must outlive them; calls made
  // through a clone are recorded too.
  tRecordingProxy(const tGUID& device, tLog& log) : _device(device), _log(log) {}

  void control(u32 code, nKTWUL100::iControlParameterBlock* in, nKTWUL100::iControlParameterBlock* out,
               tStatus2& status) override {
    if (status.isFatal()) return;
    // Noted before the refusal, so a refused code shows in the log as well.
    _log.calls.push_back({code, _log.isUpdaterHeld()});
    if (code == _log.refusedCode) return status.setCode(kErrorDeviceBusy);
    nKTWUL120::tDriverProxy(_device).control(code, in, out, status);
  }
  std::unique_ptr<iDriverProxy> clone(tStatus2& status) const override {
    return make<tRecordingProxy>(&status.code(), _device, _log);
  }
  std::string getHostName(tStatus2& /*status*/) const override { return {}; }
  tGUID getDeviceGUID() const override { return _device; }

 private:
  tGUID _device;
  tLog& _log;
};

TEST_P(tEitherManagerTest, TheRuntimesAreHeldInsideOrOutsideTheCalibrationBracketAsEachPieceOfWorkNeeds) {
  using tCall = tRecordingProxy::tCall;
  using tCalls = std::vector<tCall>;
  const tGUID guid = device->getGUID();
  tRecordingProxy::tLog log;
  // Trying to open the updater through another runtime manager tells whether it is held: -200324
  // means that somebody has it. The temporary ends with its statement, so that the probe does not
  // hold the updater itself.
  log.isUpdaterHeld = [&] {
    tStatus2 probe;
    if (isLarx) {
      tFPGAUpdatorLarxRuntimeManager(std::string(), guid, probe).open(probe);
    } else {
      tFPGAUpdatorQenxRuntimeManager(std::string(), guid, probe).open(probe);
    }
    return probe.getCode() == -200324;
  };
  const tRecordingProxy proxy(guid, log);
  // The maps, like the proxy, are declared before the manager that is given them, so they outlive
  // it.
  tEEPROMCalMapQenx qenxMap(iEEPROMCalMap::kWorkingArea);
  tEEPROMCalMapLarx larxMap;
  const nKTVIBCAPS100::tCaps* caps = &capsOf(*board);
  std::unique_ptr<iCalibrationManager> own;
  if (isLarx) {
    own = make<tCalibrationManagerLarx>(&status.code(), guid, caps, &larxMap, &proxy, status);
  } else {
    own = make<tCalibrationManagerQenx>(&status.code(), guid, caps, &qenxMap, &proxy, status);
  }
  manager = own.get();
  const auto callsOf = [&](const std::function<void()>& work) {
    work();
    // Returns the calls made by this piece of work and leaves the log empty for the next.
    return std::exchange(log.calls, {});
  };

  // A self-calibration measures with its runtimes prepared before the bracket opens; an adjustment opens the bracket
  // first.
  EXPECT_EQ(callsOf([&] { manager->selfCalibrate(status); }), (tCalls{{9, true}, {10, false}}));
  open();
  EXPECT_EQ(callsOf([&] { adjustAI(); }), (tCalls{{9, false}, {10, false}}));
  EXPECT_TRUE(isClean(status));

  // Where the driver refuses to begin, nothing is measured or stored, the bracket is not ended and nothing stays held.
  // The refused adjustment is the latest, so the commit has nothing to store.
  const tImage before = board->getEEPROM();
  log.refusedCode = kDriverControlBeginCalibration;
  EXPECT_EQ(callsOf([&] { adjustAI(); }), (tCalls{{9, false}}));
  EXPECT_TRUE(takeCode(status, -200324));
  close(kCommit);
  EXPECT_TRUE(isClean(status));
  EXPECT_EQ(callsOf([&] { manager->selfCalibrate(status); }), (tCalls{{9, true}}));
  EXPECT_TRUE(takeCode(status, -200324));
  EXPECT_TRUE(holds(before));
  EXPECT_FALSE(log.isUpdaterHeld());

  // Only a Qenx manager's end asks the driver to load the stored constants again.
  log.refusedCode = 0;
  EXPECT_EQ(callsOf([&] { own.reset(); }), (isLarx ? tCalls{} : tCalls{{kDriverControlReloadCalibration, false}}));
  EXPECT_TRUE(isClean(status));
}

using tRemoteManagerTest = tManagerTest;

TEST_F(tRemoteManagerTest, ADeviceOnAnotherHostGetsTheSameConstants) {
  for (const nSim::tModel& model : {nSim::kPCIQenB, nSim::kPXILarA}) {
    std::vector<tImage> results;
    for (const char* hostName : {"", "rack7"}) {
      start(model, hostName);
      manager->selfCalibrate(status);
      EXPECT_TRUE(isClean(status)) << model.name;
      results.push_back(board->getEEPROM());
      uninstall(*device);
      unplug(*board);
    }
    // Without this, two boards that both kept their neutral constants would agree and pass.
    EXPECT_NE(results[1].get(layout.constants), kUnityGain);
    for (u32 address = layout.constants; address < layout.constants + layout.constantsSize; address += 4) {
      // Signed, so that small offsets on either side of zero, such as 1 and -1, compare as 2 apart
      // and not as nearly 2^32.
      EXPECT_NEAR(static_cast<i32>(results[0].get(address)), static_cast<i32>(results[1].get(address)), 100) << address;
    }
  }
}

using tAdjustFunctionsTest = tManagerTest;

TEST_F(tAdjustFunctionsTest, RefuseWhatTheManagerCannotDo) {
  OrvelVIBCalAdjustAI(nullptr, 5, &status);
  EXPECT_TRUE(takeCode(status, -200112));

  start(nSim::kPCIQenB);
  OrvelVIBCalAdjustTimebase(manager, 1000, &status);
  EXPECT_TRUE(takeCode(status, -200445));
  adjustAO(0, 0);
  EXPECT_TRUE(takeCode(status, -200445));
  uninstall(*device);

  start(nSim::kPXILarB);
  open();
  adjustAO(0, 0);
  EXPECT_TRUE(takeCode(status, -200445));
  // This model has no AO, so the refused call must not leave the commit asking for the remaining
  // pairs.
  close(kCommit);
  EXPECT_TRUE(isClean(status));
}

TEST_F(tAdjustFunctionsTest, WithoutAStatusTheyWorkAndTraceTheirFailures) {
  start(nSim::kPXILarA);
  std::string traced;
  nKTZEK100::tTrace::setSink([&](const std::string& line) { traced += line; });
  open();
  OrvelVIBCalAdjustAO(manager, 0, -9, -9, 9, 9, 0, nullptr);
  EXPECT_EQ(traced, "");
  close(kCancel);
  // The call without a status has counted: one AO pair was tried and five were not, so the cancel
  // is refused.
  EXPECT_TRUE(takeCode(status, -200443));

  OrvelVIBCalAdjustTimebase(manager, 50, nullptr);
  // The sink refers to the local string, so it is removed while that string still exists.
  nKTZEK100::tTrace::setSink({});
  EXPECT_NE(traced.find("OrvelVIBCalAdjustTimebase failed: -200156"), std::string::npos) << traced;
}

}  // namespace
}  // namespace nKTVIBR100
