/*
 * Runs the Qenx driver against simulated boards, from its answers without hardware through
 * acquisitions, evictions, calibration and going offline to the byte layout of the capability
 * record. The QenxModel tests repeat on each Qenx model and the QenxDriver tests use a board that
 * is ready to acquire, while BareQenxDriver attaches the driver without creating hardware, so that
 * a test can send a record of its own. Errors are collected in the fixture's status and taken off
 * with takeCode, and many tests end with an acquisition to show that the board still works.
 */
#include <gmock/gmock.h>

#include "core/controlCodes.h"
#include "core/names.h"
#include "core/tShareableCompositeTimerRegistrar.h"
#include "drivers/routables.h"
#include "drivers/tKernelCapabilities.h"
#include "host/signals.h"
#include "platform/routing/tPoolOfRoutingPools.h"
#include "platform/timing_chip/tTKRCounterResource.h"
#include "primitives/tSupervisorFrame.h"
#include "tests/support/tQenxTest.h"

namespace nKTVIBR100 {
namespace {

using nKTWEG210::tPoolOfRoutingPools;
using nKTWUL100::tFixedSizeControlParameterBlock;

class QenxModel : public testing::WithParamInterface<nSim::tModel>, public tQenxTest {
 protected:
  // The parameter is available before the fixture is constructed, so the base can set up the board
  // of the model under test.
  QenxModel() : tQenxTest(GetParam()) {}
};

TEST_P(QenxModel, PassesItsSelfTestAndNamesItsProduct) {
  tFixedSizeControlParameterBlock out(4, status);
  send(device, kDriverControlSelfTest);
  send(device, kDriverControlGetProductID, nullptr, &out);
  EXPECT_EQ(out.readU32(status), GetParam().productID);
  EXPECT_TRUE(isClean(status));
}

TEST_P(QenxModel, EveryChannelBringsItsToneBackInBothSpeedModes) {
  board.removeImperfections();
  std::vector<u32> channels;
  for (u32 channel = 0; channel < GetParam().inputCount; ++channel) {
    channels.push_back(channel);
    // Amplitude and frequency grow with the channel, from 1 V at 500 Hz on channel 0 to 4 V at
    // 2000 Hz on channel 3, so a mix-up of channels cannot go unnoticed.
    board.connectTone(channel, 1.0 + channel, 500.0 * (channel + 1));
  }
  // The two rates lie on either side of 51200, where the speed mode changes.
  for (const f64 rate : {25600.0, 102400.0}) {
    auto task = makeTask({channels, rate, 2048});
    task.reserve(status);
    const auto samples = task.acquire(status);
    ASSERT_TRUE(isClean(status));
    // Register 15 holds 1 at rates up to and including 51200 and 0 above, so 25600 expects 1 and
    // 102400 expects 0.
    EXPECT_EQ(board.getRegister(15), rate <= 51200 ? 1U : 0U);
    for (const u32 channel : channels) {
      const auto tone = nHost::analyse(samples, {task.kVoltsPerSampleUnit, rate, channels.size(), channel});
      EXPECT_NEAR(tone.amplitude, 1.0 + channel, 1e-4) << channel << " at " << rate;
      EXPECT_NEAR(tone.hertz, 500.0 * (channel + 1), 0.1) << channel << " at " << rate;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(All, QenxModel, testing::ValuesIn(nSim::kQenxModels));

using QenxDriver = tQenxTest;

TEST_F(QenxDriver, ASecondTaskIsRefusedUntilTheFirstHasGone) {
  {
    // The inner block keeps the first task alive during the second one's attempt and destroys it
    // before the last acquisition.
    auto first = makeTask();
    first.reserve(status);
    makeTask().reserve(status);
    EXPECT_TRUE(takeCode(status, -200324));
    // The refusal must not harm the holder: the first task still delivers all its 256 samples.
    EXPECT_EQ(first.acquire(status).size(), 256U);
  }
  expectToAcquire();
}

TEST_F(QenxDriver, WhateverTakesTheHardwareAwayEvictsARunningTask) {
  for (const u32 code : {kDriverControlReset, kDriverControlDestroyHardware, kDriverControlUnregister}) {
    SCOPED_TRACE(code);
    // 100000 scans at 1000 a second last 100 seconds, so the acquisition cannot end by itself
    // before the request arrives.
    auto task = makeTask({{0}, 1000, 100000});
    task.reserve(status);
    task.commit(status);
    task.start(status);
    // Guards the later check that the board has stopped, which would mean nothing if it had not
    // been running.
    ASSERT_TRUE(board.isAcquiring());

    send(device, code);
    EXPECT_TRUE(isClean(status));
    EXPECT_FALSE(board.isAcquiring());
    // The task was evicted without being asked and finds out at its next call, here the stop.
    task.stop(status);
    EXPECT_TRUE(takeCode(status, -88709));

    // After a destroy or an unregister, a reset makes the device usable again. After a reset no
    // second one is sent, so the acquisition shows that one is enough. The evicted task is still
    // in scope and must not stand in the way.
    if (code != kDriverControlReset) send(device, kDriverControlReset);
    expectToAcquire();
  }
}

TEST_F(QenxDriver, UnregisteringEvictsTheCountersHoldersAfterThoseOfTheAcquisition) {
  // The names are given in a mixed order, with counter 1 ahead of counter 0, so the expected
  // sequence can come only from the driver and not from the order of the holders.
  const auto evicted = evictionOrder(device,
                                     {kFPGAUpdatorQenxName, kDDSQenAName, nKTTKRR100::kTKRCounter1Name,
                                      kAIChannelConfigQenAName, nKTTKRR100::kTKRCounter0Name},
                                     [&] { send(device, kDriverControlUnregister); });
  EXPECT_TRUE(isClean(status));
  EXPECT_THAT(evicted, testing::ElementsAre(kAIChannelConfigQenAName, nKTTKRR100::kTKRCounter0Name,
                                            nKTTKRR100::kTKRCounter1Name, kDDSQenAName, kFPGAUpdatorQenxName));
  send(device, kDriverControlRegister);
  expectToAcquire();
}

TEST_F(QenxDriver, GoesOfflineOnlyWhileNobodyUsesIt) {
  {
    auto task = makeTask();
    task.reserve(status);
    // The task is merely reserved, not running, and that already counts as use. The refusal leaves
    // it intact, as its acquisition shows.
    send(device, kDriverControlGoOffline);
    EXPECT_TRUE(takeCode(status, -88708));
    EXPECT_EQ(task.acquire(status).size(), 256U);
  }
  send(device, kDriverControlBeginCalibration);
  // An open calibration keeps the device online as well. Only the failure matters here, so the
  // status is cleared without looking at the code.
  send(device, kDriverControlGoOffline);
  EXPECT_TRUE(status.isFatal());
  status.clear();
  send(device, kDriverControlEndCalibration);
  expectToAcquire();

  send(device, kDriverControlGoOffline);
  // Going offline a second time is no error.
  send(device, kDriverControlGoOffline);
  EXPECT_TRUE(isClean(status));
  // Offline, the driver holds no handle to the board any more.
  EXPECT_EQ(openHandlesOf(board), 0U);
  // Taken before the refused requests and compared after them, so that a refusal which first
  // touched the board would be found.
  const u64 accesses = board.getAccessCount();
  for (const u32 code : {5, 8, 9, 10, 13}) {
    send(device, code);
    EXPECT_TRUE(takeCode(status, -200324)) << code;
  }
  makeTask().reserve(status);
  EXPECT_TRUE(takeCode(status, -200324));
  EXPECT_EQ(board.getAccessCount(), accesses);

  send(device, kDriverControlGoOnline);
  expectToAcquire();
  // The fixture checks that a device that goes while offline leaves nothing behind.
  send(device, kDriverControlGoOffline);
}

TEST_F(QenxDriver, TheSelfTestFindsAWrongSignatureAndABadChecksum) {
  board.stick(nSim::tQenxBoard::kWrongSignature);
  send(device, kDriverControlSelfTest);
  EXPECT_TRUE(takeCode(status, -200020));

  // The signature has to be right again before the next step, so that the second result can be due
  // to the checksum alone.
  board.repair();
  auto image = board.getEEPROM();
  // No reset follows this change, so the self-test can report it only by reading the EEPROM itself
  // and not by relying on what was loaded earlier.
  image.bytes[60] ^= 1;
  board.setEEPROM(image);
  send(device, kDriverControlSelfTest);
  EXPECT_TRUE(takeCode(status, -200152));
}

TEST_F(QenxDriver, ABadChecksumBlocksAnOrdinaryCommitButNotAForcedOne) {
  auto image = board.getEEPROM();
  image.bytes[0] ^= 1;
  board.setEEPROM(image);
  // The reset loads the damaged image and neither it nor the reservation complains. The checksum
  // matters first at the commit.
  send(device, kDriverControlReset);
  auto task = makeTask();
  task.reserve(status);
  ASSERT_TRUE(isClean(status));

  // The second round shows that a forced commit does not lift the block: after the uncommit, an
  // ordinary commit is refused again.
  for (int round = 0; round < 2; ++round) {
    task.control(task.controller, kControlCommit, status);
    EXPECT_TRUE(takeCode(status, -200152));
    task.control(task.controller, kAIControllerForcedCommit, status);
    task.control(task.controller, kControlUncommit, status);
    EXPECT_TRUE(isClean(status));
  }
}

TEST_F(QenxDriver, ReloadsTheConstantsFromTheEEPROM) {
  auto image = board.getEEPROM();
  // Constants of four bytes each start at byte 54, so this is the lowest byte of constant 3, at 54
  // + 12 = 66. The reload has to carry it to register 21 + 3 = 24 without a reset.
  image.bytes[54 + 4 * 3] = 0x42;
  board.setEEPROM(image);
  send(device, kDriverControlReloadCalibration);
  EXPECT_EQ(board.getRegister(21 + 3), 0x42U);
}

TEST_F(QenxDriver, ARoutedStartTriggerHoldsTheStartBackUntilACalibrationResetsIt) {
  // Goes through a start without sending any trigger, so the board is acquiring only if the start
  // was not held back. The result is read before the task is destroyed at the end of the lambda.
  const auto startsByItself = [&] {
    auto task = makeTask();
    task.reserve(status);
    task.commit(status);
    task.start(status);
    return board.isAcquiring();
  };
  tPoolOfRoutingPools::connect(device.getGUID(), "PXI_Trig0", "TKR/AI/AI_START1_Raw", 0, status);
  EXPECT_FALSE(startsByItself());
  // Also when the calibration cannot have the routes.
  tPoolOfRoutingPools::reserveAll(device.getGUID(), status);
  // With all the routes reserved, beginning the calibration fails, yet it must still put the start
  // trigger back, as the next start shows.
  send(device, kDriverControlBeginCalibration);
  EXPECT_TRUE(status.isFatal());
  status.clear();
  EXPECT_TRUE(startsByItself());
  tPoolOfRoutingPools::releaseAll(device.getGUID(), status);
  EXPECT_TRUE(isClean(status));
}

// Works on a device that has been attached but not given hardware, so that each test decides which
// record the driver sees and when.
class BareQenxDriver : public tDeviceTest {
 protected:
  // Sends the record in a block of the given size. Writing it may overflow a small block, and that
  // error goes to a separate status that is dropped, so the cut-off record still reaches the
  // driver and the fixture's status holds the driver's own verdict.
  void createHardware(const tKernelCapabilities& record, std::size_t blockSize = 100) {
    tStatus2 overflow;
    tFixedSizeControlParameterBlock block(blockSize, status);
    record.writeExternal(block, overflow);
    send(device, kDriverControlCreateHardware, &block);
  }

  tKernelCapabilities recordOfBoard() {
    tKernelCapabilities record;
    record.fillFromCaps(&capsOf(board), status);
    return record;
  }

  // The board must be declared before the device, because members are initialised in the order of
  // their declaration and the device is installed on this board.
  nSim::tQenxBoard& board = plugInQenx();
  tInstalledDevice& device = install(board, {.bringUp = tInstalledDevice::kAttachOnly});
};

TEST_F(BareQenxDriver, AnswersEveryCodeWithoutHardware) {
  // The index is the control code, from 0 to 14. Code 8, for example, expects -200020 while code 9
  // expects -223001.
  const i32 kAnswers[] = {0,       -223001, 0,       -223001, 0,       -223001, 0, -223001,
                          -200020, -223001, -223001, 0,       -223001, -223001, 0};
  for (u32 code = 0; code < std::size(kAnswers); ++code) {
    send(device, code);
    EXPECT_TRUE(takeCode(status, kAnswers[code])) << code;
  }
  // With no hardware to work on, not one of the fifteen requests may access the board.
  EXPECT_EQ(board.getAccessCount(), 0U);
}

TEST_F(BareQenxDriver, ABadCapabilityRecordCreatesNothing) {
  // A Qenx record takes 71 bytes with its name of 44 characters, so 60 bytes cut it off before its
  // end.
  createHardware(recordOfBoard(), 60);
  EXPECT_TRUE(takeCode(status, -50175));
  auto record = recordOfBoard();
  // One more input than the largest model has.
  record.aiChannelCount = 9;
  createHardware(record);
  EXPECT_TRUE(takeCode(status, -223002));
  EXPECT_EQ(board.getAccessCount(), 0U);
}

TEST_F(BareQenxDriver, CreatingAgainTakesTheOldHardwareDown) {
  createHardware(recordOfBoard());
  // The count with one set of hardware is the yardstick: if the second creation left the first set
  // open, the count would be higher at the end.
  const u32 handles = openHandlesOf(board);
  send(device, kDriverControlRegister);
  createHardware(recordOfBoard());
  send(device, kDriverControlRegister);
  EXPECT_TRUE(isClean(status));
  EXPECT_EQ(openHandlesOf(board), handles);
  EXPECT_EQ(board.getTuningWord(), 0x20000000U);
}

TEST_F(BareQenxDriver, StartsTheClockBeforeItResetsTheConverters) {
  board.recordTraffic();
  auto record = recordOfBoard();
  // Four different bytes make their order on the bus visible: register 18 expects a 0 and then 1,
  // 2, 3, 4, the most significant byte first.
  record.ddsWord = 0x01020304;
  record.converterRatio = 256;
  createHardware(record);
  auto writes = registerWrites(board.takeTraffic());
  // Keeps just the writes to registers 15 to 18, since traffic to other registers says nothing
  // about this order.
  std::erase_if(writes, [](const auto& write) { return write.first < 15 || write.first > 18; });
  // Registers 17 and 18, which set up the clock, must be finished before the converters' reset
  // line in register 16 goes to 0 and back to 1.
  const nSim::tWrites expected{{17, 1}, {17, 0}, {18, 0}, {18, 1}, {18, 2},
                               {18, 3}, {18, 4}, {15, 1}, {16, 0}, {16, 1}};
  // The helper's defaults come first.
  ASSERT_GE(writes.size(), expected.size());
  // Compares the tail of the list alone, so that writes made before the record's own values do not
  // count. The size is asserted first, because stepping back further than the vector reaches would
  // be undefined.
  EXPECT_EQ(nSim::tWrites(writes.end() - std::ssize(expected), writes.end()), expected);
}

TEST_F(BareQenxDriver, TheInitializerSendsNothingToADeviceThatTheStoreDoesNotDescribe) {
  using nKTPEF100::tDeviceEntry;
  // Counts the requests and fails each one with -1, so the test can tell how far the initializer
  // got.
  struct tCountingDriver : nKTWUL100::iDriver {
    void attach(const tGUID& /*device*/, i32 /*deviceNumber*/, tStatus2& /*status*/) override {}
    void control(u32 /*code*/, iControlParameterBlock*, iControlParameterBlock*, tStatus2& status) override {
      ++requests;
      status.setCode(-1);
    }
    u32 requests = 0;
  };
  // The cases go one step further each time: no stored device, an entry without properties, a
  // product ID that is not known, and the board's real one. Only the last gets as far as a request
  // to the driver.
  const struct {
    std::optional<tDeviceEntry> entry;
    i32 code;
    u32 requests;
  } kCases[] = {{std::nullopt, -50401, 0},
                {tDeviceEntry{}, nKTPEF100::kResultNoSuchProperty, 0},
                {tDeviceEntry{{{0x58C00010, 0x1234}}}, -223028, 0},
                // A driver that fails to create its hardware is not asked to register it.
                {tDeviceEntry{{{0x58C00010, board.getProductID()}}}, -1, 1}};

  const auto initializer =
      nKTKLM100::createByName<nKTWUL100::iDriverInitializer>("nKTVIBR100::tDriverInitializerQenA", status.code());
  const tGUID guid(oskGenerateGUID(&status.code()));
  for (const auto& each : kCases) {
    // A new driver for each case starts its count at 0. It is declared before its registration and
    // therefore outlives it.
    tCountingDriver driver;
    const nKTWUL100::tDriverRegistration registration(guid, driver);
    std::optional<nKTPEF100::tConfiguredDevice> stored;
    // The optional stays empty in the first case, so that the store knows nothing of this device.
    // In the others the entry ends with the iteration.
    if (each.entry) stored.emplace(guid, nKTBAZ100::tCaseInsensitiveWString("Other"), *each.entry, status);
    nKTWUL120::tDriverProxy proxy(guid);
    initializer->initialize(proxy, status);
    EXPECT_TRUE(takeCode(status, each.code));
    EXPECT_EQ(driver.requests, each.requests) << each.code;
  }
}

TEST_F(BareQenxDriver, TheAttributeCacheHandsChangedRoutesOverAtCommit) {
  nKTTKR200::tTKR chip(deviceNumberOf(board), 0, nullptr);
  tTKRHelper timing(chip);
  tAIController controller(timing, true, status);
  tRoutableAttributeCacheA cache(controller);
  // Flattens the eight routes into sixteen numbers, source before polarity, so that one comparison
  // covers them all.
  const auto words = [&] {
    const auto& all = controller.routing;
    std::vector<u32> listed;
    for (const auto& route : {all.convertClock, all.startClock, all.stop, all.startTrigger, all.referenceTrigger,
                              all.sampleInterval, all.secondSampleInterval, all.externalGate}) {
      listed.insert(listed.end(), {route.source, route.polarity});
    }
    return listed;
  };
  const std::vector<u32> defaults{3, 1, 3, 0, 31, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

  // The zero stands where the second sample interval would have a polarity.
  u32 value = 100;
  for (const u32 identifier :
       {0x40000006, 0x30000006, 0x0800000A, 0x4000000A, 0x2000000A, 0x3800000A, 0x0800000B, 0x4000000B, 0x2000000B,
        0x3800000B, 0x38000006, 0x28000006, 0x38000009, 0, 0x08000009, 0x10000009}) {
    // The value is raised before it is passed, so the first identifier gets 101 and the last 116.
    // The identifiers follow the order of words(), which makes a swapped pair visible. The 0 in
    // fourteenth place uses up 114, and its slot stays 0.
    cache.setAttribute(identifier, ++value, status);
  }
  // Setting attributes must not reach the controller before the commit.
  EXPECT_EQ(words(), defaults);
  cache.commit(status);
  EXPECT_THAT(words(),
              testing::ElementsAre(101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 0, 115, 116));

  // The routes are put back behind the cache's back. As no attribute has changed since the last
  // commit, the next one hands nothing over and the defaults remain.
  controller.routing = {};
  cache.commit(status);
  EXPECT_EQ(words(), defaults);
}

TEST_F(BareQenxDriver, ItsTimerIsRegisteredForAsLongAsItLives) {
  const tTimerIdentifier id(device.getGUID(), "AISubsystemTimer", 0);
  // The hardware was not created here, so the timer's registration depends on the driver itself
  // and ends when the device is uninstalled.
  EXPECT_TRUE(tShareableCompositeTimerRegistrar::isRegistered(id, status));
  uninstall(device);
  EXPECT_FALSE(tShareableCompositeTimerRegistrar::isRegistered(id, status));
}

TEST_F(BareQenxDriver, TheCapabilityRecordTravelsAsANameFiveWordsAndTwoBytes) {
  const struct {
    u32 productID;
    std::string name;
    std::array<u32, 5> words;
    std::array<u8, 2> bytes;
  } kModels[] = {
      {0x5A31, "nKTVIBR100::tPXIQenARoutableRegistrarAdaptor", {8, 0, 0x20000000, 128, 176000}, {1, 0}},
      {0x5A32, "nKTVIBR100::tPCIQenARoutableRegistrarAdaptor", {8, 0, 0x20000000, 128, 176000}, {1, 0}},
      {0x5A35, "nKTVIBR100::tPCIQenARoutableRegistrarAdaptor", {4, 0, 0x20000000, 128, 176000}, {1, 0}},
      {0x5A33, "nKTVIBR100::tPXILarxRoutableRegistrarAdaptor", {2, 2, 1125899906, 64, 171073}, {2, 1}},
      {0x5A34, "nKTVIBR100::tPXILarxRoutableRegistrarAdaptor", {4, 0, 1125899906, 64, 171073}, {2, 0}},
  };
  for (const auto& model : kModels) {
    SCOPED_TRACE(model.productID);
    tKernelCapabilities record;
    const u32 size = record.fillFromCaps(nKTVIBCAPS100::findCaps(model.productID, status), status);
    // The 27 bytes beyond the name are 4 for its length, 20 for the five words, 2 for the dividers
    // and 1 spare. A name of 44 characters gives 71.
    EXPECT_EQ(size, model.name.size() + 27);
    tFixedSizeControlParameterBlock block(size, status);
    record.writeExternal(block, status);

    // The name's length and every word go least significant byte first; the last byte is spare.
    std::vector<u8> expected;
    // The word 128, for example, becomes the bytes 0x80, 0, 0, 0. The expected bytes are built by
    // hand so that the test does not depend on the code it checks.
    const auto append = [&](u32 word) {
      for (int shift = 0; shift < 32; shift += 8) expected.push_back(static_cast<u8>(word >> shift));
    };
    append(static_cast<u32>(model.name.size()));
    expected.insert(expected.end(), model.name.begin(), model.name.end());
    for (const u32 word : model.words) append(word);
    expected.insert(expected.end(), model.bytes.begin(), model.bytes.end());
    expected.push_back(0);
    const auto storage = block.getStorage();
    EXPECT_EQ(std::vector<u8>(storage.begin(), storage.end()), expected);

    // Read into a fresh record, so that every value compared below must have come from the block.
    tKernelCapabilities read;
    read.readExternal(block, status);
    EXPECT_EQ(read.registrarClassName, model.name);
    EXPECT_EQ(
        (std::array{read.aiChannelCount, read.aoChannelCount, read.ddsWord, read.converterRatio, read.settleTime}),
        model.words);
    EXPECT_EQ((std::array{read.aiDivider, read.aoDivider}), model.bytes);
  }
  EXPECT_TRUE(isClean(status));

  tKernelCapabilities record;
  // Without capabilities there is no size to report, so the result is all ones and the status
  // tells why.
  EXPECT_EQ(record.fillFromCaps(nullptr, status), 0xFFFFFFFF);
  EXPECT_TRUE(takeCode(status, -223001));
}

using QenxBringUp = tDeviceTest;

TEST_F(QenxBringUp, EveryAllocationFailureIsReportedAndLeavesNothingBehind) {
  expectEveryFailedAllocationToBeReported(plugInQenx());
}

}  // namespace
}  // namespace nKTVIBR100
