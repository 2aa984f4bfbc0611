/*
 * Exercises the timing chip's library beneath the helper: the shadows and dirty marks of the
 * registers, a construction that runs out of memory, the routes that a tRoutableTKR takes, and the
 * reservation of a counter through the resource pool. What reaches the board is compared as a
 * sequence of index=value words, the values in hexadecimal. takeSequence empties that record and
 * takeCode clears the error it finds, so one fixture serves several checks in a row.
 */
#include "platform/timing_chip/tRoutableTKR.h"
#include "platform/timing_chip/tTKRCounterResource.h"
#include "tests/timing/tChipTest.h"
#include "timing/tTKRAccessors.h"
#include "topography/topographies.h"

namespace nKTVIBR100 {
namespace {

using namespace nKTTKRR100;
using namespace nTiming;
using nKTWEG210::makeRouteIdentifier;
using TimingChip = tChipTest;

TEST_F(TimingChip, CommandBitsLeaveAShadowOnceWritten) {
  // What a shadow holds after all sixteen bits were set and flushed. The bits missing from a value
  // are commands, which the next write of the register must not repeat: register 11 drops bit 8
  // alone (FEFF), register 12 drops none.
  const std::pair<tRegister, u32> keptOfAllOnes[] = {
      {kRegister8, 0},       {kRegister9, 0x101E},  {kAODirectWord, 0x3C0C}, {kRegister70, 0xDFFF},
      {kRegister11, 0xFEFF}, {kRegister12, 0xFFFF}, {kIndex25, 0xFFFF},      {kWriteStrobes[0], 0},
  };
  tTKRAccessors registers(chip, &status);
  for (const auto& [target, kept] : keptOfAllOnes) {
    registers.setRegister(target, 0xFFFF);
    EXPECT_TRUE(chip.isRegisterDirty(target.index, &status));
    chip.runLocked(&status, [&, written = target] { registers.flush(written, kIfChanged); });
    // The unary plus promotes the index, so that a narrow type prints as a number and not as a
    // character.
    EXPECT_EQ(chip.shadow(target.index), kept) << "index " << +target.index;
    EXPECT_FALSE(chip.isRegisterDirty(target.index, &status));
  }
}

// Only the low part of an identifier counts: 0x40000057 marks index 0x57, which is 87. For 88 the
// mark, the query and the clear each refuse with an origin of their own, and the query answers
// false.
TEST_F(TimingChip, DirtyMarksGoByTheIndexOfAnIdentifierAndEndAt87) {
  chip.markRegisterDirty(0x40000057, &status);
  EXPECT_TRUE(chip.isRegisterDirty(87, &status));

  const tOrigin origin{"ziderav", "tTKR"};
  chip.markRegisterDirty(88, &status);
  EXPECT_TRUE(takeCode(status, -50150, origin, 183));
  EXPECT_FALSE(chip.isRegisterDirty(88, &status));
  EXPECT_TRUE(takeCode(status, -50150, origin, 171));
  chip.clearRegisterDirty(88, &status);
  EXPECT_TRUE(takeCode(status, -50150, origin, 196));
}

TEST_F(TimingChip, AConstructionShortOfMemoryKeepsNothingAndTouchesNothing) {
  const u32 handles = openHandlesOf(board);
  for (u64 request = 1; request <= 3; ++request) {  // the bus and the two group locks
    tHeapMonitor::failRequest(request);
    nKTTKR200::tTKR starved(deviceNumberOf(board), 0, &status);
    EXPECT_TRUE(takeCode(status, -50352)) << request;
    // The starved chip is still alive here, so the failed construction itself must have given the
    // handles back, not the destructor.
    EXPECT_EQ(openHandlesOf(board), handles);
    tTKRHelper(starved).initializeAOFields(status);
    EXPECT_TRUE(takeCode(status, -50002));
  }
  EXPECT_EQ(takeSequence(), "");
}

TEST_F(TimingChip, RoutesAreWrittenAtTheCommitAndShareRegistersWithTheHelper) {
  initializeQuietly();
  tRoutableTKR routable(chip, status);
  const nKTWEG210::tRouteAttribute route[] = {
      {makeRouteIdentifier(60, 2), 11}, {makeRouteIdentifier(62, 2), 1}, {makeRouteIdentifier(55, 5), 1}};
  routable.setAttributes(route, status);
  EXPECT_EQ(takeSequence(), "");
  routable.commit(status);
  EXPECT_EQ(takeSequence(), "183=51 188=b0 190=2");

  // The routable and the helper write from one shadow: the 40 in 51 came from the route, and the
  // helper keeps it while it adds the polarity bit, 8.
  helper.setAnalogTriggerSelect(1, 1, status);
  EXPECT_EQ(takeSequence(), "AI( )AI 183=51 183=51 183=59");

  // Neither an unchanged value nor a refused one gives the commit anything to write.
  routable.setAttributes(route, status);
  routable.setAttribute(makeRouteIdentifier(55, 1), 2, status);
  EXPECT_TRUE(takeCode(status, -50150));
  routable.setAttribute(makeRouteIdentifier(60, 2), 16, status);
  EXPECT_TRUE(takeCode(status, -50000));
  routable.commit(status);
  EXPECT_EQ(takeSequence(), "");
}

TEST_F(TimingChip, TheRoutableTakesEveryAttributeThatATopographyHasForIt) {
  tRoutableTKR routable(chip, status);
  for (const nTopography::tTables* tables : {&nPCIQenA::tTopography::getTables(), &nPXIQenA::tTopography::getTables(),
                                             &nPXILarx::tTopography::getTables()}) {
    const auto nodes = tables->getNodes(static_cast<u32>(nTopography::tRoutable::kTimingController));
    // Without this a topography with no nodes would pass the loop unchecked.
    ASSERT_FALSE(nodes.empty());
    for (const nKTWEG210::tComponentConfigurationNode& node : nodes) {
      std::vector options(node.sourceOptions, node.sourceOptions + node.sourceOptionCount);
      if (node.disconnectOption != nullptr) options.push_back(*node.disconnectOption);
      for (const auto& option : options) routable.setAttributes({option.attributes, option.attributeCount}, status);
      ASSERT_TRUE(isClean(status)) << tables->getDescriptor().vertices[node.destination].name;
    }
  }
}

TEST_F(TimingChip, ACounterHasOneHolderAtATime) {
  struct tTap final : iTKRCounterDMATap {
    void notifyDMAStarted(tStatus2&) override {}
    void notifyDMAStopped(tStatus2&) override {}
  } tap;
  nKTTKR200::tInterruptDispatcher dispatcher(1, 0, 1, 1, chip, 1, status);
  tTKRCounterResource* counter =
      tTKRCounterResource::createTKRCounterResource(0, chip, tap, dispatcher, kTKRCounter0Name, status);
  nKTWUL100::tResourcePool& pool = *nKTWUL100::tResourcePool::instance(status);
  const nKTWUL100::tGeneralIdentifier identifier{{}, kTKRCounter0Name, 0};
  pool.addResource(identifier, counter, status);

  EXPECT_EQ(pool.reserveResource(identifier, nullptr, status), counter);
  pool.reserveResource(identifier, nullptr, status);
  EXPECT_TRUE(takeCode(status, -88708));
  pool.releaseResource(identifier, nullptr, status);
  EXPECT_EQ(pool.reserveResource(identifier, nullptr, status), counter);

  // Out of the pool before it is destroyed, or the pool would be left with a dangling pointer. The
  // counter is still reserved here, and its removal is expected to succeed all the same.
  pool.removeResource(identifier, status);
  tTKRCounterResource::destroyTKRCounterResource(counter, status);
  EXPECT_TRUE(isClean(status));
}

}  // namespace
}  // namespace nKTVIBR100
