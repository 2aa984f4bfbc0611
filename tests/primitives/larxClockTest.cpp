#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>

#include "core/controlCodes.h"
#include "core/names.h"
#include "platform/routing/tPoolOfRoutingPools.h"
#include "primitives/tSupervisorFrame.h"
#include "tests/support/tLarxTest.h"

namespace nKTVIBR100 {
namespace {

using nKTWUL100::iPrimitiveSupervisor;
using nSim::tLarxBoard;
using testing::DoubleNear;
using testing::Pointwise;

constexpr u32 kTuningWord = 2;
constexpr u32 kInitialWord = 0x431BDE82;

class LarxClock : public tLarxTest {
 protected:
  LarxClock() { board.removeImperfections(); }

  void hold(nHost::tTask& task) {
    task.reserve(status);
    task.commit(status);
  }

  // Whether a new acquisition can tune the DDS as it likes.
  bool isDDSFree() {
    auto task = makeAcquisition({{0}, 12345, 16});
    hold(task);
    return takeCode(status, 0) && std::abs(board.getSampleRate() - 12345) < 1e-3;
  }

  std::vector<f64> takePossibleRates() {
    std::vector<f64> rates;
    if (const auto* description = status.getDescription()) {
      for (const auto& item : description->items) {
        EXPECT_EQ(item.usageType, 42U);
        rates.push_back(std::get<f64>(item.value));
      }
    }
    EXPECT_TRUE(takeCode(status, -200660));
    return rates;
  }

  iPrimitiveSupervisor* supervisorOf(const nHost::tTask& task, const nKTWUL100::tPrimitiveSettings& settings) {
    return task.getRuntime()->getPrimitive(settings.getRuntimePrimitiveID(status), status);
  }

  // The answer: whether the request chose the word, whether the DDS is parked, and the word on the board.
  std::tuple<u8, u8, u32> requestWord(iPrimitiveSupervisor& dds, u32 word, bool disables = false) {
    nKTWUL100::tFixedSizeControlParameterBlock in(5, status);
    nKTWUL100::tFixedSizeControlParameterBlock out(6, status);
    in.writeU32(word, status);
    in.writeU8(disables, status);
    dds.control(kDDSLarxRequestTuningWord, &in, &out, status);
    return {out.readU8(status), out.readU8(status), out.readU32(status)};
  }
  std::tuple<u8, u8, u32> requestWord(nHost::tLarxGeneration& task, u32 word) {
    return requestWord(*supervisorOf(task, task.clock.dds), word);
  }

  void sendSyncPulse() {
    nKTWEG210::tPoolOfRoutingPools::connect(device.getGUID(), "SyncPulse", "PXI_Trig1", 0, status);
  }
};

TEST_F(LarxClock, InputAndOutputShareTheDDSInEitherOrderOfRelease) {
  for (const bool inputLeavesFirst : {true, false}) {
    auto input = makeAcquisition({{0}, 40000, 64});
    auto output = makeGeneration({0, 5000, {1, 2}});
    // Its own choice is ignored: it gets the divider that suits the input's word.
    output.clock.arbitrator.clockDivider = 8;
    output.clock.arbitrator.ddsTuningWord = 1;
    hold(input);
    hold(output);
    EXPECT_NEAR(board.getSampleRate(), 40000, 1e-3);
    EXPECT_NEAR(board.getUpdateRate(), 5000, 1e-3);

    nHost::tTask& leaving = inputLeavesFirst ? static_cast<nHost::tTask&>(input) : output;
    nHost::tTask& staying = inputLeavesFirst ? static_cast<nHost::tTask&>(output) : input;
    leaving.getRuntime()->unreserve(status);
    staying.uncommit(status);
    staying.commit(status);
    EXPECT_TRUE(isClean(status));
    EXPECT_EQ(board.getRegister(kTuningWord), inputLeavesFirst ? 1U : 879609303U);
  }
  EXPECT_TRUE(isDDSFree());
}

TEST_F(LarxClock, AnInputRateThatDoesNotFitFailsWithTheRatesThatWould) {
  auto output = makeGeneration();
  output.clock.arbitrator.ddsTuningWord = kInitialWord;
  hold(output);
  {
    auto fitting = makeAcquisition({{0}, 3200, 16});
    hold(fitting);
    EXPECT_NEAR(board.getSampleRate(), 3200, 1e-3);
  }

  const std::vector kPossible{204799.9998, 102399.9999, 51199.9999, 25599.9999,
                              12799.9999,  6399.9999,   3199.9999,  1599.9999};
  // The word would give 409599.9997 Hz with a divider of 1, but an input divides by 2 at least.
  for (const auto& [rate, factor] : {std::pair{30000.0, 256}, {409599.9997, 64}, {0, 256}, {NAN, 256}, {25600, 0}}) {
    auto input = makeAcquisition();
    input.clock.arbitrator.requestedRate = rate;
    input.clock.arbitrator.rateFactor = factor;
    hold(input);
    EXPECT_THAT(takePossibleRates(), Pointwise(DoubleNear(1e-6), kPossible)) << rate;
  }
}

TEST_F(LarxClock, AnOutputThatDoesNotFitIsToldDownTo1000HertzAndKeepsNoHold) {
  auto output = makeGeneration({0, 30000, {1, 2}});
  {
    auto input = makeAcquisition({{0}, 1000, 16});
    hold(input);
    hold(output);
    // 16.384 MHz. Each interpolation factor has one rate in its window, and the last also has the window's lower end.
    const std::vector<f64> kPossible{128000, 64000, 32000, 16000, 8000, 4000, 2000, 1000};
    EXPECT_THAT(takePossibleRates(), Pointwise(DoubleNear(2e-4), kPossible));
  }
  EXPECT_TRUE(isDDSFree());
}

TEST_F(LarxClock, AHolderCountsOnceAndReleasesOnlyItsOwnRequest) {
  auto output = makeGeneration();
  output.reserve(status);
  requestWord(output, kInitialWord + 1);
  requestWord(output, kInitialWord + 2);
  EXPECT_EQ(board.getRegister(kTuningWord), kInitialWord + 1);
  {
    auto bystander = makeAcquisition();
    bystander.reserve(status);
    bystander.control(bystander.clock.dds, kControlUncommit, status);
  }
  EXPECT_FALSE(isDDSFree());
  output.control(output.clock.dds, kControlUncommit, status);
  EXPECT_TRUE(isDDSFree());
}

TEST_F(LarxClock, TheWordOnTheBoardIsChosenWithoutAWriteAndACleanupGivesItBack) {
  auto output = makeGeneration();
  output.reserve(status);
  board.recordTraffic();
  EXPECT_EQ(requestWord(output, kInitialWord), std::tuple(1, 0, kInitialWord));
  for (const auto& [index, value] : registerWrites(board.takeTraffic())) EXPECT_NE(index, kTuningWord) << value;
  EXPECT_FALSE(isDDSFree());

  supervisorOf(output, output.clock.dds)->cleanup(status);
  EXPECT_TRUE(isDDSFree());
}

// The DDS outlives the tasks, so a request that is still held goes with its holder, whichever way that leaves:
// unreserved before its cleanup, or destroyed without a take-down.
TEST_F(LarxClock, ARequestGoesWithItsHolderHoweverThatLeaves) {
  for (const bool isDestroyed : {false, true}) {
    for (const bool disables : {false, true}) {
      if (isDestroyed) {
        auto dds = nKTKLM100::createByName<iPrimitiveSupervisor>(tDDSLarxPrimitiveSettings::kSupervisorClassName,
                                                                 status.code());
        tDDSLarxPrimitiveSettings settings;
        settings.resourceIdentifier = tGeneralIdentifier{device.getGUID(), kDDSLarxName, 0};
        dds->initialize(settings, nullptr, status);
        dds->reserve(status);
        requestWord(*dds, kInitialWord + 1, disables);
      } else {
        auto task = makeAcquisition();
        task.clock.arbitrator.ddsCommandFlag = disables;
        hold(task);
        supervisorOf(task, task.clock.dds)->unreserve(status);
      }
      const auto named = std::string(isDestroyed ? "destroyed" : "unreserved") + (disables ? ", disabling" : "");
      if (disables) {
        EXPECT_EQ(board.getRegister(kTuningWord), 0x431BDE82U) << named;
      }
      EXPECT_TRUE(isDDSFree()) << named;
    }
  }
}

// A holder that no runtime holds lets go of the DDS as an evicted task does when the driver takes the DDS away, and
// holds the new one as its first user.
TEST_F(LarxClock, AHolderWithoutARuntimeLetsGoOfTheDDSThatTheDriverTakesAway) {
  auto dds =
      nKTKLM100::createByName<iPrimitiveSupervisor>(tDDSLarxPrimitiveSettings::kSupervisorClassName, status.code());
  tDDSLarxPrimitiveSettings settings;
  settings.resourceIdentifier = tGeneralIdentifier{device.getGUID(), kDDSLarxName, 0};
  dds->initialize(settings, nullptr, status);
  dds->reserve(status);
  EXPECT_EQ(requestWord(*dds, kInitialWord + 1), std::tuple(1, 0, kInitialWord + 1));

  send(device, kDriverControlReset);
  dds->reserve(status);
  EXPECT_EQ(requestWord(*dds, kInitialWord + 2), std::tuple(1, 0, kInitialWord + 2));
  send(device, kDriverControlDestroyHardware);
  dds->cleanup(status);
  dds.reset();
  EXPECT_TRUE(isClean(status));

  send(device, kDriverControlReset);
  EXPECT_TRUE(isDDSFree());
}

TEST_F(LarxClock, ADisabledDDSComesBackWithItsFirstWord) {
  ASSERT_TRUE(isDDSFree());
  auto task = makeAcquisition();
  task.clock.arbitrator.ddsCommandFlag = true;
  hold(task);
  EXPECT_EQ(board.getRegister(kTuningWord), 0U);
  task.uncommit(status);
  EXPECT_EQ(board.getRegister(kTuningWord), kInitialWord);
  EXPECT_TRUE(isClean(status));
}

// Whoever disabled the DDS, an uncommit of any holder brings the first word back: of one that never asked for a word as
// well as of one whose word was in force until the DDS was disabled. A cleanup gives back only a request.
TEST_F(LarxClock, AnyHolderThatLetsGoBringsADisabledDDSBack) {
  for (const bool hadAWord : {false, true}) {
    auto output = makeGeneration();
    output.reserve(status);
    if (hadAWord) output.commit(status);
    auto input = makeAcquisition();
    input.clock.arbitrator.ddsCommandFlag = true;
    hold(input);
    ASSERT_EQ(board.getRegister(kTuningWord), 0U);
    if (!hadAWord) {
      supervisorOf(output, output.clock.dds)->cleanup(status);
      EXPECT_EQ(board.getRegister(kTuningWord), 0U);
    }

    output.control(output.clock.dds, kControlUncommit, status);
    EXPECT_EQ(board.getRegister(kTuningWord), 0x431BDE82U) << hadAWord;
    EXPECT_TRUE(isClean(status));
  }
}

TEST_F(LarxClock, ADisablingRequestNeitherChecksTheRateNorSynchronises) {
  constexpr u32 kSync = 3;
  constexpr u32 kRegister56 = 56;
  auto task = makeAcquisition({{0}, 30000, 16});
  task.clock.arbitrator.ddsCommandFlag = true;
  task.reserve(status);
  sendSyncPulse();
  board.recordTraffic();
  task.control(task.clock.arbitrator, kControlCommit, status);
  EXPECT_TRUE(isClean(status));
  EXPECT_EQ(board.getRegister(kTuningWord), 0U);
  for (const auto& [index, value] : registerWrites(board.takeTraffic())) {
    EXPECT_NE(index, kSync) << value;
    EXPECT_NE(index, kRegister56) << value;
  }
}

TEST_F(LarxClock, ASyncPulseParksTheDDSUntilTheDividerHasSynchronised) {
  auto task = makeAcquisition({{0}, 40000, 16});
  task.reserve(status);
  sendSyncPulse();
  board.recordTraffic();
  task.control(task.clock.arbitrator, kControlCommit, status);
  EXPECT_TRUE(isClean(status));

  constexpr u32 kRouted = 1 << 15 | 1 << 8 | 9 << 3;
  auto writes = registerWrites(board.takeTraffic());
  std::erase_if(writes, [](const auto& write) { return write.first != kTuningWord && write.first != 3; });
  ASSERT_EQ(writes.size(), 7U);
  EXPECT_EQ(writes.front(), std::pair(kTuningWord, 351843721U));
  EXPECT_EQ(nSim::tWrites(writes.begin() + 3, writes.end()),
            (nSim::tWrites{{3, kRouted | 0b100}, {3, kRouted | 0b101}, {3, kRouted | 0b100}, {2, 879609303}}));
  task.control(task.clock.arbitrator, kControlUncommit, status);
  EXPECT_EQ(board.getRegister(3), kRouted);
}

TEST_F(LarxClock, OnlyTheTaskThatTunedTheDDSMaySynchronise) {
  auto input = makeAcquisition();
  auto output = makeGeneration();
  hold(input);
  sendSyncPulse();
  hold(output);
  EXPECT_TRUE(takeCode(status, -200761));
}

// The caller may leave the identifier unmarked; it still names the device whose capabilities the rates come from.
TEST_F(LarxClock, TheArbitratorTakesItsDeviceFromAnIdentifierThatIsNotMarkedSet) {
  auto task = makeAcquisition({{0}, 12345, 16});
  task.clock.arbitrator.resourceIdentifier.setFlag(0, status);
  hold(task);
  EXPECT_TRUE(takeCode(status, 0));
  EXPECT_NEAR(board.getSampleRate(), 12345, 1e-3);
}

// The arbitrator passes its control codes on to its two peers, so one of the wrong kind, or the arbitrator itself,
// would have them go round in a circle. The link is refused, and keeps neither peer.
TEST_F(LarxClock, TheArbitratorLinksOnlyToADDSAndADivider) {
  enum tPeer { kArbitrator, kDDS, kDivider };
  const struct {
    bool isDDSLink;
    tPeer named;
  } kCases[] = {{true, kArbitrator}, {false, kArbitrator}, {true, kDivider}, {false, kDDS}};
  for (const auto& each : kCases) {
    auto task = makeAcquisition();
    auto& arbitrator = task.clock.arbitrator;
    const u32 ids[] = {arbitrator.getRuntimePrimitiveID(status), task.clock.dds.getRuntimePrimitiveID(status),
                       task.divider.getRuntimePrimitiveID(status)};
    (each.isDDSLink ? arbitrator.ddsPrimitiveID : arbitrator.dividerPrimitiveID) = ids[each.named];
    task.reserve(status);
    EXPECT_TRUE(takeCode(status, -89000)) << &each - kCases;

    iPrimitiveSupervisor* supervisor = supervisorOf(task, arbitrator);
    ASSERT_NE(supervisor, nullptr);
    for (const u32 code : {kControlCommit, kControlStart, kControlStop, kControlUncommit}) {
      supervisor->control(code, nullptr, nullptr, status);
      EXPECT_TRUE(takeCode(status, -223001)) << &each - kCases << ", code " << code;
    }
  }
}

// A divider stays with the board, so one that is let go of while programmed first leaves synchronisation through the
// writes of an uncommit, and a started output divider first waits as a stop does: whether its supervisor is unreserved
// before its cleanup or destroyed without a take-down. An idle one writes nothing.
TEST_F(LarxClock, ADividerLetGoOfWhileProgrammedLeavesSynchronisationFirst) {
  struct tOnlyPeer final : nKTWUL100::iPeerLookup {
    iPrimitiveSupervisor* findPeer(u32 /*primitiveID*/) override { return peer; }
    iPrimitiveSupervisor* peer = nullptr;
  };
  // Register 3 with its sync pulse routed: bits 15-16 1, bits 3-6 9, bits 1-2 the mode (2 while synchronised).
  constexpr u32 kRouted = 1 << 15 | 1 << 8 | 9 << 3;
  const nSim::tWrites kUncommit{{3, kRouted | 0b100}, {3, kRouted | 0b100}, {3, kRouted}};
  // The output's stop settle time is 0 microseconds.
  const nSim::tWrites kStopAndUncommit{{47, 0}, kUncommit[0], kUncommit[1], kUncommit[2]};
  enum tWay { kInputUnreserved, kOutputUnreserved, kStartedOutputUnreserved, kOutputDestroyed };
  for (const tWay way : {kInputUnreserved, kOutputUnreserved, kStartedOutputUnreserved, kOutputDestroyed}) {
    for (const bool isProgrammed : {true, false}) {
      // An idle release is seen through a plain unreserve.
      if (way >= kStartedOutputUnreserved && !isProgrammed) continue;
      auto input = makeAcquisition();
      auto output = makeGeneration();
      nHost::tTask& task = way == kInputUnreserved ? static_cast<nHost::tTask&>(input) : output;
      const nKTWUL100::tPrimitiveSettings& divider =
          way == kInputUnreserved ? static_cast<nKTWUL100::tPrimitiveSettings&>(input.divider) : output.divider;
      std::unique_ptr<iPrimitiveSupervisor> alone;
      tAODividerLarxPrimitiveSettings aloneSettings;
      tOnlyPeer peers;
      sendSyncPulse();
      if (way == kOutputDestroyed) {
        // Without a task, so that nothing takes it down.
        input.reserve(status);
        peers.peer = supervisorOf(input, input.clock.dds);
        alone = nKTKLM100::createByName<iPrimitiveSupervisor>(tAODividerLarxPrimitiveSettings::kSupervisorClassName,
                                                              status.code());
        aloneSettings.resourceIdentifier = tGeneralIdentifier{device.getGUID(), kAODividerLarxName, 0};
        alone->initialize(aloneSettings, nullptr, status);
        alone->link(peers, status);
        alone->reserve(status);
        alone->bind(status);
        nKTWUL100::tFixedSizeControlParameterBlock in(7, status);
        in.writeU32(1, status);
        for (const u8 flag : {0, 1, 1}) in.writeU8(flag, status);
        if (isProgrammed) alone->control(kDividerProgram, &in, nullptr, status);
      } else {
        task.reserve(status);
        const auto& arbitrator = (way == kInputUnreserved ? input.clock : output.clock).arbitrator;
        if (isProgrammed) task.control(arbitrator, kControlCommit, status);
        if (way == kStartedOutputUnreserved) task.control(arbitrator, kControlStart, status);
      }
      const std::string named = std::to_string(way) + (isProgrammed ? ", programmed" : ", idle");
      ASSERT_TRUE(isClean(status)) << named;
      ASSERT_EQ(board.getRegister(3), isProgrammed ? kRouted | 0b100 : kRouted) << named;

      board.recordTraffic();
      if (way == kOutputDestroyed) {
        alone.reset();
      } else {
        supervisorOf(task, divider)->unreserve(status);
      }
      const nSim::tWrites& expected = way == kStartedOutputUnreserved ? kStopAndUncommit : kUncommit;
      EXPECT_EQ(registerWrites(board.takeTraffic()), isProgrammed ? expected : nSim::tWrites{}) << named;
      EXPECT_TRUE(isClean(status)) << named;
    }
  }
}

TEST_F(LarxClock, BothDividersRefuseARegister56DivisorOf1) {
  auto input = makeAcquisition();
  auto output = makeGeneration();
  input.divider.register56Divisor = output.divider.register56Divisor = 1;
  hold(input);
  EXPECT_TRUE(takeCode(status, -223000, {kComponentName, "tAIDividerLarx"}, 101));
  hold(output);
  EXPECT_TRUE(takeCode(status, -223000, {kComponentName, "tAODividerLarx"}, 99));
}

TEST_F(LarxClock, EachWaitThatRunsOutHasItsCode) {
  // The input synchronises with a settle time of 100 ms, the output with 1 ms, and the output stops with 0 ms. A wait
  // reads its register once, then once after each of its pauses, and once more that comes too late to count.
  const struct {
    bool isInput;
    bool synchronises;
    nSim::tStuckBits stuck;
    i32 code;
    u32 reads;
  } kCases[] = {
      {true, false, tLarxBoard::stuckCountdown(45), -223031, 1 + 100 + 1},
      {false, false, tLarxBoard::stuckCountdown(47), -223055, 1 + 0 + 5 + 1},
      {true, true, tLarxBoard::kADCBusy, -223030, 1 + 100 + 1},
      {true, true, tLarxBoard::stuckCountdown(45), -223031, 1 + 100 + 1},
      {false, true, tLarxBoard::kDACBusy, -223032, 1 + 1 + 100 + 1},
      {false, true, tLarxBoard::stuckCountdown(47), -223032, 1 + 1 + 5 + 1},
  };
  for (const auto& each : kCases) {
    auto input = makeAcquisition();
    auto output = makeGeneration();
    nHost::tTask& task = each.isInput ? static_cast<nHost::tTask&>(input) : output;
    const auto& arbitrator = (each.isInput ? input.clock : output.clock).arbitrator;
    task.reserve(status);
    if (each.synchronises) sendSyncPulse();
    board.stick(each.stuck);
    board.recordTraffic();
    for (const u32 code : {kControlCommit, kControlStart, kControlStop}) task.control(arbitrator, code, status);
    EXPECT_TRUE(takeCode(status, each.code)) << &each - kCases;
    const auto traffic = board.takeTraffic();
    EXPECT_EQ(std::count_if(traffic.begin(), traffic.end(),
                            [&](const nSim::tAccess& access) {
                              return !access.isWrite && access.target == nSim::tAccess::kBoardRegister &&
                                     access.index == each.stuck.index;
                            }),
              each.reads)
        << &each - kCases;
    board.repair();
  }
}

}  // namespace
}  // namespace nKTVIBR100
