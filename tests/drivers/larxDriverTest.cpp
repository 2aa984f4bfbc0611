/*
 * Runs the Larx driver against simulated boards: control codes and host tasks go in, and the
 * outcome is read from the status, the board's registers, its bus traffic and the samples. The
 * LarxModel tests repeat on each Larx model, the LarxDriver tests work on the board that their
 * fixture has already brought up, and the LarxBringUp tests start from a device that is merely
 * attached. The steps of a test share the fixture's status, so an expected error has to be taken
 * off with takeCode before the next step can be judged by isClean.
 */
#include <numeric>

#include "core/controlCodes.h"
#include "core/tShareableCompositeTimerRegistrar.h"
#include "drivers/tKernelCapabilities.h"
#include "host/signals.h"
#include "platform/config/tPEWConfiguration.h"
#include "platform/routing/tPoolOfRoutingPools.h"
#include "platform/timing_chip/tTKRCounterResource.h"
#include "primitives/tSupervisorFrame.h"
#include "tests/support/tLarxTest.h"

namespace nKTVIBR100 {
namespace {

using nKTWEG210::tPoolOfRoutingPools;

class LarxModel : public testing::WithParamInterface<nSim::tModel>, public tLarxTest {
 protected:
  // The parameter is set before the test framework constructs the fixture, so the base can already
  // be built for the model under test.
  LarxModel() : tLarxTest(GetParam()) {}

  // Finds out whether the pool knows a name by reserving the resource and releasing it again at
  // once. The outcome goes to a status of its own, because a name that the model does not offer is
  // an expected answer here and must not spoil the fixture's status.
  bool isInPool(const char* name) {
    tStatus2 own;
    auto& pool = *nKTWUL100::tResourcePool::instance(own);
    const tGeneralIdentifier identifier{device.getGUID(), name, 0};
    pool.reserveResource(identifier, nullptr, own);
    pool.releaseResource(identifier, nullptr, own);
    return own.isNotFatal();
  }
};

TEST_P(LarxModel, OffersTheResourcesOfItsModelAndPassesItsSelfTest) {
  const bool hasOutputs = GetParam().outputCount != 0;
  for (const char* name : {kEEPROMLarxName, kFPGAUpdatorLarxName, kAIControllerName, kAIEventGeneratorName,
                           kAIChannelConfigLarxName, kADCConfigLarxName, kAnalogHWTriggerLarxName, kOverloadLarxName,
                           kAIDividerLarxName, kDDSLarxName, kAIDecimationFilterName}) {
    EXPECT_TRUE(isInPool(name)) << name;
  }
  for (const char* name : {kAOControllerName, kAOEventGeneratorName, kAOChannelConfigLarxName, kDACConfigLarAName,
                           kAOInterpolationFilterLarAName, kAODividerLarxName}) {
    // Compared with hasOutputs instead of being required: on a model whose outputCount is 0 the
    // output names must be absent from the pool, so a successful reservation would be as wrong
    // there as a refusal is on the others.
    EXPECT_EQ(isInPool(name), hasOutputs) << name;
  }
  EXPECT_TRUE(tShareableCompositeTimerRegistrar::isRegistered({device.getGUID(), "AOSubsystemTimer", 0}, status));
  // The four requests run on one status that is not cleared in between, and the check after the
  // loop covers them together.
  for (const u32 code : {8, 9, 10, 13}) send(device, code);
  EXPECT_TRUE(isClean(status));

  // Both ends of this route belong to the output side, so the connection must fail on a model
  // without outputs. That error then stays on the status, which is why nothing that needs a clean
  // status may follow.
  tPoolOfRoutingPools::connect(device.getGUID(), "TKR/AO/AO_START1_Raw", "ao/StartTrigger", 1, status);
  EXPECT_EQ(status.isNotFatal(), hasOutputs);
}

// Gives each channel an amplitude and a frequency of its own, so that swapped channels or a wrong
// scan order show up as a wrong tone and not just as noise.
TEST_P(LarxModel, EveryChannelBringsItsToneBackOnEveryRangeAndInEveryBand) {
  // The amplitudes are checked to a hundred-thousandth of the range, which leaves no room for the
  // imperfections that the simulated board otherwise has.
  board.removeImperfections();
  std::vector<u32> channels(GetParam().inputCount);
  std::iota(channels.begin(), channels.end(), 0);
  // The position in this table is the range code that the task is given, so the order matters:
  // code 0 selects 100 V and code 5 selects 0.316 V. Each range is paired with a different rate.
  const struct {
    f64 rangeVolts;
    f64 rate;
  } kCases[] = {{100, 1000}, {31.6, 204800}, {10, 51200}, {3.16, 60000}, {1, 102400}, {0.316, 150000}};

  for (u32 rangeCode = 0; rangeCode < std::size(kCases); ++rangeCode) {
    const auto [rangeVolts, rate] = kCases[rangeCode];
    // With range code 2, channel 0 gets 10 * 0.9 = 9 V at 512 Hz and channel 1 gets 8 V at 1024
    // Hz. The lambdas look the case up by its index, since a lambda could not capture the
    // structured bindings rangeVolts and rate before C++20.
    const auto amplitudeOf = [=](u32 channel) { return kCases[rangeCode].rangeVolts * (0.9 - 0.1 * channel); };
    const auto hertzOf = [=](u32 channel) { return kCases[rangeCode].rate / 100 * (channel + 1); };
    for (const u32 channel : channels) board.connectTone(channel, amplitudeOf(channel), hertzOf(channel));

    // The frequency is a whole percentage of the rate, so 2000 scans span whole periods: 20 of
    // them on channel 0, 40 on channel 1.
    auto task = makeAcquisition({channels, rate, 2000}, rangeCode);
    task.reserve(status);
    const auto samples = task.acquire(status);
    // Ends the test at the first failed acquisition, because the analysis below would otherwise
    // work on samples that were not delivered.
    ASSERT_TRUE(isClean(status)) << rangeCode;
    for (const u32 channel : channels) {
      const auto tone = nHost::analyse(samples, {task.voltsPerSampleUnit, rate, channels.size(), channel});
      // The amplitude may be off by a fixed share of the range, 0.1 mV on the 10 V range, whatever
      // the channel's own amplitude is. The frequency is judged relative to itself.
      EXPECT_NEAR(tone.amplitude, amplitudeOf(channel), 1e-5 * rangeVolts) << channel << " on " << rangeCode;
      EXPECT_NEAR(tone.hertz / hertzOf(channel), 1, 1e-5) << channel << " on " << rangeCode;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Both, LarxModel, testing::ValuesIn(nSim::kLarxModels));

using LarxDriver = tLarxTest;

TEST_F(LarxDriver, AResetEvictsBothRunningTasks) {
  // At 1600 scans a second, 100000 scans take 62.5 seconds, so the input is still busy when the
  // reset arrives.
  auto input = makeAcquisition({{0}, 1600, 100000});
  auto output = makeGeneration({0, 1600, {1, 2}, 0});
  input.reserve(status);
  output.reserve(status);
  launch(output);
  input.commit(status);
  input.start(status);
  // Without this check the test could pass on tasks that had not been running in the first place.
  ASSERT_TRUE(board.isAcquiring() && board.isGenerating());

  send(device, kDriverControlReset);
  EXPECT_TRUE(isClean(status));
  EXPECT_FALSE(board.isAcquiring() || board.isGenerating());
  // The evicted task still exists and learns of its loss through the code that its next call
  // returns.
  output.readPosition(status);
  EXPECT_TRUE(takeCode(status, -88709));

  // The evicted tasks are still in scope here, so the new generation can have the outputs only if
  // the reset itself took them away, not the destructors of the old tasks.
  auto next = makeGeneration();
  next.reserve(status);
  next.generate(status);
  EXPECT_TRUE(isClean(status));
}

TEST_F(LarxDriver, UnregisteringEvictsEveryPrimitivesHoldersBeforeThoseOfTheCounters) {
  // The names are handed over in exactly the reverse of the expected order, so an eviction that
  // simply followed this list would be noticed. Counter 0 is listed first and has to go last.
  const auto evicted = evictionOrder(device,
                                     {nKTTKRR100::kTKRCounter0Name, kAIDecimationFilterName, kDDSLarxName,
                                      kAODividerLarxName, kAOControllerName, kAIDividerLarxName, kEEPROMLarxName},
                                     [&] { send(device, kDriverControlUnregister); });
  EXPECT_TRUE(isClean(status));
  EXPECT_EQ(evicted,
            (std::vector<std::string>{kEEPROMLarxName, kAIDividerLarxName, kAOControllerName, kAODividerLarxName,
                                      kDDSLarxName, kAIDecimationFilterName, nKTTKRR100::kTKRCounter0Name}));
  send(device, kDriverControlRegister);
  EXPECT_TRUE(isClean(status));
}

TEST_F(LarxDriver, OfflineItStillNamesItsDeviceNumberAndRefusesEverythingThatNeedsTheBoard) {
  send(device, kDriverControlGoOffline);
  ASSERT_TRUE(isClean(status));
  // The count is compared again after the refusals: a request that is turned down offline must be
  // turned down before it touches the board.
  const u64 accesses = board.getAccessCount();
  for (const u32 code : {5, 8, 9, 10}) {
    send(device, code);
    EXPECT_TRUE(takeCode(status, -200324)) << code;
  }
  nKTWUL100::tFixedSizeControlParameterBlock answer(sizeof(u32), status);
  // The device number and code 13 are answered without the board, so unlike the four codes above
  // they leave no error.
  send(device, kDriverControlGetBusHandle, nullptr, &answer);
  send(device, 13);
  EXPECT_TRUE(isClean(status));
  EXPECT_EQ(answer.readU32(status), deviceNumberOf(board));
  makeGeneration().reserve(status);
  EXPECT_TRUE(takeCode(status, -200324));
  EXPECT_EQ(board.getAccessCount(), accesses);

  send(device, kDriverControlGoOnline);
  // A generation and an acquisition both run to their end, which shows that going online restores
  // the two directions and that the refused reservation left nothing held.
  auto output = makeGeneration();
  output.reserve(status);
  output.generate(status);
  auto input = makeAcquisition();
  input.reserve(status);
  EXPECT_EQ(input.acquire(status).size(), 256U);
  EXPECT_TRUE(isClean(status));
}

TEST_F(LarxDriver, ABadChecksumFailsTheSelfTestAndBlocksAllButAForcedCommit) {
  auto image = board.getEEPROM();
  // Flipping a single bit is enough to make the stored checksum disagree with the contents.
  image.bytes[0] ^= 1;
  board.setEEPROM(image);
  // The reset accepts the damaged image without an error. Only the self-test and the commits that
  // follow report it, so the board stays reachable for whoever has to repair its contents.
  send(device, kDriverControlReset);
  ASSERT_TRUE(isClean(status));
  send(device, kDriverControlSelfTest);
  EXPECT_TRUE(takeCode(status, -200152));

  auto input = makeAcquisition();
  auto output = makeGeneration();
  input.reserve(status);
  output.reserve(status);
  input.commit(status);
  EXPECT_TRUE(takeCode(status, -200152));
  output.commit(status);
  EXPECT_TRUE(takeCode(status, -200152));
  // The forced commit goes past the checksum that stopped the ordinary one just before. The
  // uncommit then undoes it, and neither may leave an error.
  output.control(output.controller, kAOControllerForcedCommit, status);
  output.control(output.controller, kControlUncommit, status);
  EXPECT_TRUE(isClean(status));
}

TEST_F(LarxDriver, ConvertersThatDoNotComeOutOfResetEndTheCreation) {
  // The model's reset time. The countdown runs ten microseconds longer, in the board's 33 counts a microsecond.
  constexpr u32 kResetMicroseconds = 171'073;
  constexpr u32 kCountdownRegister = 46;
  constexpr u32 kResetLine = 1 << 1;  // of register 5
  // Each case names the bits that stick and whether the driver still gets as far as the reset
  // line. A countdown that does not end stops it earlier, whereas converters that stay busy do
  // not.
  const struct {
    nSim::tStuckBits stuck;
    bool isLineReleased;
  } kCases[] = {{nSim::tLarxBoard::stuckCountdown(kCountdownRegister), false}, {nSim::tLarxBoard::kADCBusy, true}};
  for (const auto& [stuck, isLineReleased] : kCases) {
    // The start time doubles as a flag: while it is 0 the watcher counts and records nothing.
    u64 countdownStart = 0;
    u32 countdownReads = 0;
    nSim::tTraffic lineWrites;
    // Only from the reset of the converters: the trim that is loaded earlier waits on the same countdown.
    board.watchBus([&](const nSim::tAccess& access) {
      if (access.target != nSim::tAccess::kBoardRegister) return;
      // The expected value is 33 * (171073 + 10) = 5645739. It singles out the countdown of the
      // converter reset among other writes to the same register, and the bits begin to stick at
      // that very moment.
      if (access.isWrite && access.index == kCountdownRegister && access.value == 33 * (kResetMicroseconds + 10)) {
        board.stick(stuck);
        countdownStart = access.time;
      } else if (countdownStart != 0 && access.index == kCountdownRegister) {
        countdownReads += access.isWrite ? 0 : 1;
      } else if (countdownStart != 0 && access.isWrite && access.index == 5) {
        lineWrites.push_back(access);
      }
    });
    send(device, kDriverControlReset);
    // The watcher refers to local variables of this iteration, so it has to be removed before they
    // end. The repair keeps one case's stuck bits out of the next.
    board.watchBus({});
    board.repair();
    EXPECT_TRUE(takeCode(status, -223029));

    if (!isLineReleased) {
      // A look, one after each pause that the reset time allows, with ten to spare, and one that comes too late.
      EXPECT_EQ(countdownReads, 1 + (kResetMicroseconds / 1000 + 10) + 1);
      EXPECT_TRUE(lineWrites.empty());
      continue;
    }
    // Busy converters are reported, but still get their recovery time and the pulse of their reset line.
    ASSERT_EQ(lineWrites.size(), 2U);
    // The first write pulls the line low and the second lets it go again. The time of the first
    // shows that the recovery was waited for: 171073 + 800000 microseconds, compared in
    // nanoseconds as 971073000.
    EXPECT_EQ(lineWrites[0].value & kResetLine, 0U);
    EXPECT_EQ(lineWrites[1].value & kResetLine, kResetLine);
    EXPECT_GE(lineWrites[0].time - countdownStart, (kResetMicroseconds + 800'000ULL) * 1000);
  }
  // Once the bits are free the same request succeeds, so the failed creations have left nothing in
  // its way.
  send(device, kDriverControlReset);
  EXPECT_TRUE(isClean(status));
}

TEST_F(LarxDriver, RoutesReachTheRegisterMapAndBothControllersUntilACalibrationResetsThem) {
  constexpr u32 kAOTriggerWindow = 128 + 30;
  constexpr u32 kSourceBits = 0x1F;
  constexpr u32 kPolarityBit = 1 << 13;
  const tGUID guid = device.getGUID();
  // Starts both directions with new tasks and reports three things: whether the input runs by
  // itself, whether the output trigger has a source, and whether its polarity bit is set. The
  // registers are read while the tasks are alive, and the tasks are gone when the lambda returns.
  const auto start = [&] {
    auto input = makeAcquisition({{0}, 51200, 100000});
    auto output = makeGeneration();
    input.reserve(status);
    output.reserve(status);
    input.commit(status);
    input.start(status);
    launch(output);
    // Only the input's software start is held back for a routed trigger.
    EXPECT_TRUE(board.isGenerating());
    const u32 trigger = board.getTimingRegister(kAOTriggerWindow);
    return std::tuple(board.isAcquiring(), (trigger & kSourceBits) != 0, (trigger & kPolarityBit) != 0);
  };

  tPoolOfRoutingPools::connect(guid, "PXI_Trig0", "TKR/AI/AI_START1_Raw", 0, status);
  tPoolOfRoutingPools::connect(guid, "TKR/AO/AO_START1_Raw", "ao/StartTrigger", 1, status);
  // The routed input waits for its trigger. The output's trigger shows the polarity of 1 from its
  // own connection but no source yet, because nothing has been connected to AO_START1_Raw; the
  // next connection adds that.
  EXPECT_EQ(start(), std::tuple(false, false, true));
  tPoolOfRoutingPools::connect(guid, "PXI_Trig0", "TKR/AO/AO_START1_Raw", 0, status);
  EXPECT_EQ(start(), std::tuple(false, true, true));
  send(device, kDriverControlBeginCalibration);
  // Beginning a calibration drops all three routes: the input starts by itself again, and both
  // trigger fields are back to 0.
  EXPECT_EQ(start(), std::tuple(true, false, false));
  send(device, kDriverControlEndCalibration);

  const u32 before = board.getRegister(3);
  tPoolOfRoutingPools::connect(guid, "SyncPulse", "PXI_Trig1", 0, status);
  // The exclusive or leaves just the bits that changed, so this also proves that the connection
  // disturbed no other bit of register 3.
  EXPECT_EQ(board.getRegister(3) ^ before, 1U << 8);
  EXPECT_TRUE(isClean(status));
}

using LarxBringUp = tDeviceTest;

TEST_F(LarxBringUp, BeforeItsDownloadTheDriverNamesItsDeviceNumberAndIgnoresOtherCodes) {
  nSim::tLarxBoard& board = plugInLarx(nSim::kPXILarB);
  tInstalledDevice& device = install(board, {.bringUp = tInstalledDevice::kAttachOnly});
  nKTWUL100::tFixedSizeControlParameterBlock answer(sizeof(u32), status);
  send(device, kDriverControlGetBusHandle, nullptr, &answer);
  EXPECT_EQ(answer.readU32(status), deviceNumberOf(board));
  // Without a block to put the number in, the same request is an error.
  send(device, kDriverControlGetBusHandle);
  EXPECT_TRUE(takeCode(status, -223001));
  // Code 13 belongs to the other family.
  for (const u32 code : {0U, 13U, 14U, 0xFFFFFFFFU}) {
    send(device, code);
    EXPECT_TRUE(isClean(status)) << code;
  }
  // None of these requests, answered or ignored, may reach the board before its hardware is
  // created.
  EXPECT_EQ(board.getAccessCount(), 0U);
}

TEST_F(LarxBringUp, ARecordWithMoreChannelsThanTheFamilyHasCreatesNothing) {
  nSim::tLarxBoard& board = plugInLarx(nSim::kPXILarA);
  tInstalledDevice& device = install(board, {.bringUp = tInstalledDevice::kAttachOnly});
  // Each pair breaks one limit while the other count is acceptable: 5 inputs with 2 outputs, then
  // 2 inputs with 3 outputs.
  for (const auto& [inputs, outputs] : {std::pair{5U, 2U}, {2U, 3U}}) {
    tKernelCapabilities record;
    // fillFromCaps fills the record and returns the size for the block. The counts are changed
    // afterwards, which is fine because they are words of fixed width and do not alter that size.
    nKTWUL100::tFixedSizeControlParameterBlock block(record.fillFromCaps(&capsOf(board), status), status);
    record.aiChannelCount = inputs;
    record.aoChannelCount = outputs;
    record.writeExternal(block, status);
    send(device, kDriverControlCreateHardware, &block);
    EXPECT_TRUE(takeCode(status, -223002)) << inputs << " " << outputs;
  }
  // The self-test's answer is that of a device without hardware, so the refused records created
  // nothing.
  send(device, kDriverControlSelfTest);
  EXPECT_TRUE(takeCode(status, -223001));
  EXPECT_EQ(board.getAccessCount(), 0U);
}

TEST_F(LarxBringUp, ADriverThatNamesNoDeviceNumberGetsNoDownloadAndNoHardware) {
  // Answers every request without an error but gives all ones as its device number, and notes the
  // codes in the order in which they arrive.
  struct tNumberlessDriver : nKTWUL100::iDriver {
    void attach(const tGUID& /*device*/, i32 /*deviceNumber*/, tStatus2& /*status*/) override {}
    void control(u32 code, iControlParameterBlock* /*in*/, iControlParameterBlock* out, tStatus2& status) override {
      codes.push_back(code);
      if (out != nullptr) out->writeU32(0xFFFFFFFF, status);
    }
    std::vector<u32> codes;
  };
  tNumberlessDriver driver;
  const tGUID guid(oskGenerateGUID(&status.code()));
  const nKTWUL100::tDriverRegistration registration(guid, driver);
  // The stored entry carries a product ID of this family, so the initializer gets past the lookup
  // and fails on the device number alone.
  const nKTPEF100::tConfiguredDevice stored(guid, nKTBAZ100::tCaseInsensitiveWString("Other"),
                                            nKTPEF100::tDeviceEntry{{{0x58C00010, nSim::kPXILarA.productID}}}, status);
  const auto initializer =
      nKTKLM100::createByName<nKTWUL100::iDriverInitializer>("nKTVIBR100::tDriverInitializerLarx", status.code());
  nKTWUL120::tDriverProxy proxy(guid);
  initializer->initialize(proxy, status);
  EXPECT_TRUE(takeCode(status, -200220));
  // One code in the list means that the initializer gave up right after asking for the number,
  // before it sent anything that would create or register hardware.
  EXPECT_EQ(driver.codes, std::vector<u32>{kDriverControlGetBusHandle});
}

TEST_F(LarxBringUp, EveryAllocationFailureIsReportedAndLeavesNothingBehind) {
  expectEveryFailedAllocationToBeReported(plugInLarx());
}

}  // namespace
}  // namespace nKTVIBR100
