#include "topography/boards.h"

#include "topography/timingController.h"

namespace nKTVIBR100::nTopography {
namespace {

constexpr u32 kStarLineCount = 13;
constexpr u32 kPXITriggerCount = 7;
// The line on which a board receives the star trigger, whichever slot it is in.
constexpr i32 kOwnStarLine = 1000000;
constexpr u32 kStarReceiverSetBit = 30;
constexpr u32 kStarMasterSetBit = 31;

tNames starLines(const std::string& prefix = "") { return numbered(prefix + "PXI_Star", 0, kStarLineCount - 1); }
tNames pxiTriggers() { return numbered("PXI_Trig", 0, kPXITriggerCount - 1); }

// The backplane and the front panel of a PXI board.
void addPXIConnectors(tDescription& board) {
  board.terminalSets[kStarReceiverSetBit] = "WEGSTARTRIG";
  board.terminalSets[kStarMasterSetBit] = "WEGSTARTRIGMASTER";
  const auto addLines = [&](const tNames& names, tTraits traits) {
    for (const std::string& name : names) {
      board.addTerminals({name}, traits);
      ++traits.line;
    }
  };
  addLines(starLines(), {kStarOutput, tCategory::kGeneral, {"WEGSTARTRIGMASTER"}, tTag::kStarBus, 0});
  board.addTerminals({"PFI0"}, {kClockOrInput});
  addLines(pxiTriggers(), {kSharedLine, tCategory::kBusLine, {"TRIGBUS"}, tTag::kPXIBus, 0});
  addLines({"PXI_Star"}, {kSharedLine, tCategory::kGeneral, {"WEGSTARTRIG"}, tTag::kStarBus, kOwnStarLine});
}

tDescription commonFPGATerminals() {
  tDescription fpga;
  fpga.addTerminals(starLines());
  fpga.addTerminals({"PXI_Star", "PFI0Select", "AnalogChannel", "PFI0", "OnboardClock", "SampleClockTimebase"});
  return fpga;
}

// Each terminal of the FPGA is the board's terminal of the same name, unless the board has already said otherwise.
void addFPGANames(tDescription& board, const std::string& prefix, const tDescription& fpga) {
  for (const tTerminal& terminal : fpga.terminals) board.addAliases({prefix + terminal.name}, terminal.name);
}

namespace nQenA {

constexpr const char* kFPGA = "PXIQenAFPGA0/";

constexpr u32 kStar0Enable = makeRouteIdentifier(7, 1);
constexpr u32 kClockFromStar = makeRouteIdentifier(8, 1);
constexpr u32 kListenForSync = makeRouteIdentifier(8, 3);
constexpr u32 kSyncPending = makeRouteIdentifier(9, 1);  // a flag of the DDS, which sends the pulse at its commit
constexpr u32 kTriggerSelect = makeRouteIdentifier(10, 1);

// The cost of driving a line depends on how the FPGA is wired up.
struct tCosts {
  u16 star0;
  u16 otherStars;
  u16 syncLine;
};

void addFPGAMultiplexers(tDescription& to, const std::string& prefix, tCosts costs) {
  const tNames stars = starLines(prefix);
  for (u32 line = 0; line < kStarLineCount; ++line) {
    to.addMultiplexers(tRoutable::kRegisterMap, {switched(stars[line], line == 0 ? costs.star0 : costs.otherStars,
                                                          "SampleClockTimebase", fieldOfLine(kStar0Enable, line))});
  }
  const std::string syncLine = prefix + "SyncPulseLine";
  to.addMultiplexers(tRoutable::kRegisterMap,
                     {restingChoice("SampleClockTimebase", 30, kClockFromStar, {"OnboardClock", prefix + "PXI_Star"}),
                      {syncLine, costs.syncLine, {{"SyncPulse", {{kSyncPending, 1}}}}},
                      {"SyncPulse", 2, {{syncLine, {{kListenForSync, 1}, {kSyncPending, 0}}}}},
                      choice("PFI0Select", 2, kTriggerSelect, {"PFI0", "AnalogChannel"})});
}

tDescription emptyBoard() {
  return {.terminalSets = {"AI", "CTR0", "CTR1", "TKR/AI", "TKR/AO", "TKR/CTR0", "TKR/CTR1", "TRIGBUS"}};
}

void addSignalTerminals(tDescription& board) {
  addAITerminals(board);
  board.addTerminals({"SampleClockTimebase", "SyncPulse"}, {kSynchronising});
  addCounterAndSourceTerminals(board);
}

void addFPGA(tDescription& board, const char* syncLine, tCosts costs) {
  board.addAliases({std::string(kFPGA) + "SyncPulseLine"}, syncLine);
  addFPGANames(board, kFPGA, describeQenAFPGA());
  addFPGAMultiplexers(board, kFPGA, costs);
}

}  // namespace nQenA

namespace nLarx {

constexpr u32 kPark = makeRouteIdentifier(3, 1);  // a flag of the DDS
constexpr u32 kSyncMode = makeRouteIdentifier(3, 2);
constexpr u32 kSyncLineSelect = makeRouteIdentifier(3, 3);
constexpr u32 kTrigger0Enable = makeRouteIdentifier(3, 4);
constexpr u32 kSyncInputMode = makeRouteIdentifier(3, 12);
constexpr u32 kClockSelect = makeRouteIdentifier(4, 1);
constexpr u32 kStar0Enable = makeRouteIdentifier(4, 4);
constexpr u32 kTriggerSelect = makeRouteIdentifier(5, 11);
constexpr u32 kStar0Divided = makeRouteIdentifier(34, 1);

constexpr u32 kClockFromStar = 8;
constexpr u32 kClockOnboard = 9;

void addFPGAMultiplexers(tDescription& to, u16 starCost, u16 triggerCost) {
  const auto add = [&](const tMultiplexer& added) { to.addMultiplexers(tRoutable::kRegisterMap, {added}); };

  const tNames stars = starLines();
  for (u32 line = 0; line < kStarLineCount; ++line) {
    const u32 enable = fieldOfLine(kStar0Enable, line);
    const u32 divided = fieldOfLine(kStar0Divided, line);
    add({stars[line],
         starCost,
         {{"SampleClockTimebase", {{enable, 1}}}, {"DividedSampleClockTimebase", {{divided, 1}, {enable, 1}}}},
         {{enable, 0}, {divided, 0}}});
  }
  add({"SampleClockTimebase",
       30,
       selectedBy(kClockSelect, {{"OnboardClock", kClockOnboard}, {"PXI_Star", kClockFromStar}}),
       {{kClockSelect, kClockOnboard}}});

  const tNames triggers = pxiTriggers();
  for (u32 line = 0; line < kPXITriggerCount; ++line) {
    const u32 enable = fieldOfLine(kTrigger0Enable, line);
    add({triggers[line], triggerCost, {{"SyncPulse", {{enable, 1}, {kPark, 1}}}}, {{enable, 0}}});
  }
  add({"SyncPulse", 14,
       selectedBy(kSyncLineSelect, inOrder(triggers), {{kSyncInputMode, 1}, {kSyncMode, 1}, {kPark, 0}})});
  add(choice("PFI0Select", 2, kTriggerSelect, {"PFI0", "AnalogChannel"}));
}

}  // namespace nLarx
}  // namespace

tDescription describeQenAFPGA() {
  tDescription fpga = commonFPGATerminals();
  fpga.addTerminals({"SyncPulse", "SyncPulseLine"});
  nQenA::addFPGAMultiplexers(fpga, "", {.star0 = 2, .otherStars = 2, .syncLine = 2});
  return fpga;
}

tDescription describePCIQenA() {
  constexpr std::pair<const char*, i32> kBusLines[] = {{"TBUS0", 20}, {"TBUS1", 22}, {"TBUS2", 24},
                                                       {"TBUS3", 26}, {"TBUS4", 28}, {"TBUS5", 30},
                                                       {"TBUS6", 32}, {"TBUS8", 16}, {"TBUS9", 18}};
  const std::string star = std::string(nQenA::kFPGA) + "PXI_Star";

  tDescription board = nQenA::emptyBoard();
  board.addTerminals({"PFI0"}, {kClockOrInput});
  for (const auto& [name, line] : kBusLines) {
    board.addTerminals({name}, {kSharedLine, tCategory::kBusLine, {"TRIGBUS"}, tTag::kBoardBus, line});
  }
  nQenA::addSignalTerminals(board);
  // There is no star bus here: one line of the board's bus carries the clock both ways, and the other outputs end.
  board.addAliases({star, star + "0"}, "TBUS8");
  board.addTerminals(numbered(star, 1, kStarLineCount - 1));
  nQenA::addFPGA(board, "TBUS9", {.star0 = 6, .otherStars = 2, .syncLine = 4});
  addTimingController(board, {.busStem = "TBUS", .busLineCosts = {96, 96, 96, 96, 96, 96, 96}});
  return board;
}

tDescription describePXIQenA() {
  tDescription board = nQenA::emptyBoard();
  addPXIConnectors(board);
  nQenA::addSignalTerminals(board);
  // The sync pulse has line 5 to itself.
  nQenA::addFPGA(board, "PXI_Trig5", {.star0 = 3, .otherStars = 3, .syncLine = 4});
  addTimingController(
      board, {.busStem = "PXI_Trig", .busLineCosts = {96, 96, 96, 96, 96, 64, 96}, .unwiredBusPins = {"TKR/TBUS5"}});
  return board;
}

tDescription describeLarxFPGA() {
  tDescription fpga = commonFPGATerminals();
  fpga.addTerminals({"DividedSampleClockTimebase", "SyncPulse"});
  fpga.addTerminals(pxiTriggers());
  nLarx::addFPGAMultiplexers(fpga, /*starCost=*/4, /*triggerCost=*/4);
  return fpga;
}

tDescription describePXILarx() {
  tDescription board{
      .terminalSets = {"AI", "AO", "CTR0", "CTR1", "TKR/AI", "TKR/AO", "TKR/CTR0", "TKR/CTR1", "TRIGBUS"}};
  addPXIConnectors(board);
  addAITerminals(board);
  board.addTerminals({"SampleClockTimebase"}, {kSynchronising});
  board.addTerminals({"DividedSampleClockTimebase"}, {kDividedTimebase});
  board.addTerminals({"SyncPulse"}, {kSynchronising});
  board.addTerminals({"ao/SampleClock", "ao/StartTrigger"}, {kTaskSignal, tCategory::kAO, {"AO"}});
  addCounterAndSourceTerminals(board);
  addFPGANames(board, "PXILarxFPGA0/", describeLarxFPGA());
  nLarx::addFPGAMultiplexers(board, /*starCost=*/6, /*triggerCost=*/69);
  addTimingController(
      board, {.busStem = "PXI_Trig", .busLineCosts = {102, 102, 102, 102, 102, 102, 102}, .hasAOTerminals = true});
  return board;
}

}  // namespace nKTVIBR100::nTopography
