/*
 * Describes, as data, which signals the timing chip can route where and which fields select each
 * route. addTimingController adds the chip's inner terminals first, then the aliases that tie chip
 * names to board names, then the multiplexers between them. Everything is appended to the
 * tDescription passed in, and tChipWiring carries what differs from board to board. The steps are
 * linked by strings, so a name must be spelled alike wherever it appears. In the lists that go
 * through inOrder, a name's position is its input number, so reordering one changes what gets
 * selected.
 */
#include "topography/timingController.h"

#include <optional>

namespace nKTVIBR100::nTopography {
namespace {

using enum tCategory;

// PFI0 is left out because it reaches the selectors as TKR/SafePFI0. The pins counted here take
// inputs 2 to 10 in addSignals, so another value would shift the bus lines and whatever follows
// them.
constexpr u32 kLastPFI = 9;
constexpr u32 kBoardLineCount = 4;

// Fields that the chip's own routable programs.
constexpr u32 kStartPulseSelect = makeRouteIdentifier(8, 6);
// Base for the other pins too: addPins hands it to fieldOfLine with the pin number, so PFI1 to
// PFI9 need no constants of their own.
constexpr u32 kPFI0Enable = makeRouteIdentifier(59, 3);
constexpr u32 kPFI0OutputSelect = makeRouteIdentifier(55, 4);
constexpr u32 kPFI0InputSelect = makeRouteIdentifier(55, 5);
constexpr u32 kSlowTimebaseSelect = makeRouteIdentifier(57, 9);
constexpr u32 kAITimebaseSelect = makeRouteIdentifier(57, 10);
constexpr u32 kAOTimebaseSelect = makeRouteIdentifier(57, 11);
constexpr u32 kCounterTimebaseSelect = makeRouteIdentifier(57, 12);
constexpr u32 kCounter0OutputSelect = makeRouteIdentifier(45, 1);
constexpr u32 kCounter0OutputEnable = makeRouteIdentifier(45, 2);
constexpr u32 kCounter1OutputPolarity = makeRouteIdentifier(45, 3);
constexpr u32 kCounter1OutputEnable = makeRouteIdentifier(45, 4);
constexpr u32 kMuxClockSelect = makeRouteIdentifier(46, 1);
constexpr u32 kMuxClockEnable = makeRouteIdentifier(46, 2);
// Handler 54 has the selects of the four board lines from field 1 and their enables from field 5,
// so a fifth line would not fit between them.
constexpr u32 kBoardLine0Select = makeRouteIdentifier(54, 1);
constexpr u32 kBoardLine0Enable = makeRouteIdentifier(54, 5);
constexpr u32 kBusLine0Select = makeRouteIdentifier(60, 1);
constexpr u32 kBusLine4Select = makeRouteIdentifier(61, 1);
constexpr u32 kSubSelection = makeRouteIdentifier(61, 4);
constexpr u32 kBusLine0Enable = makeRouteIdentifier(62, 1);
constexpr u32 kMasterTimebaseSelect = makeRouteIdentifier(62, 8);
constexpr u32 kBusClockEnable = makeRouteIdentifier(62, 9);

// A timing signal is selected in one field and may be inverted in another.
struct tSignalFields {
  u32 select;
  u32 polarity;
};

// Both fields of a signal belong to one handler. signalFields(41, 1, 3), for example, selects
// through field 1 of handler 41 and inverts through field 3 of the same handler.
constexpr tSignalFields signalFields(u32 handler, u32 selectField, u32 polarityField) {
  return {makeRouteIdentifier(handler, selectField), makeRouteIdentifier(handler, polarityField)};
}

constexpr tSignalFields kCounter0Source = signalFields(41, 1, 3);
constexpr tSignalFields kCounter0Gate = signalFields(41, 2, 4);
constexpr tSignalFields kCounter1Source = signalFields(42, 1, 3);
constexpr tSignalFields kCounter1Gate = signalFields(42, 2, 4);

// These go to the AI controller's attribute cache,
constexpr tSignalFields kAIStartTrigger = signalFields(11, 1, 8);
constexpr tSignalFields kAIReferenceTrigger = signalFields(11, 4, 7);
constexpr tSignalFields kAISampleInterval = signalFields(6, 7, 5);
constexpr tSignalFields kAIConvert = signalFields(6, 8, 6);
constexpr tSignalFields kAIStartClock = signalFields(10, 1, 8);
constexpr tSignalFields kAIStop = signalFields(10, 4, 7);
constexpr tSignalFields kAIGate = signalFields(9, 1, 2);
constexpr u32 kAISecondIntervalSelect = makeRouteIdentifier(9, 7);
// and these to the AO controller's.
constexpr tSignalFields kAOUpdate = signalFields(25, 8, 5);
constexpr tSignalFields kAOUpdateInterval = signalFields(25, 7, 4);
constexpr tSignalFields kAOGate = signalFields(27, 6, 3);
constexpr tSignalFields kAOStartTrigger = signalFields(30, 1, 6);

// The longest source list, that of TKR/AI_STOP, ends at input 20. Inputs 18 to 30 leave room for
// 13 sources after a signal's first before one would collide with this number.
constexpr u32 kSelectLow = 31;
// The converters' clock comes in on PFI2, so that is where the AI clocks rest: anywhere else nothing would be sampled.
constexpr u32 kSelectConverterClock = 3;

// Keeps the order and any duplicates, since callers turn positions into input numbers.
tNames joined(std::initializer_list<tNames> lists) {
  tNames all;
  for (const tNames& list : lists) all.insert(all.end(), list.begin(), list.end());
  return all;
}

tNames pfiPins() { return numbered("TKR/PFI", 1, kLastPFI); }
tNames busPins() { return numbered("TKR/TBUS", 0, kChipBusLineCount - 1); }
tNames boardLines() { return numbered("TKR/TBUSBoard", 0, kBoardLineCount - 1); }

// What sets one timing signal apart from the others.
struct tSignal {
  tSignalFields fields;
  const char* raw;  // the selector's output
  u16 selectorCost;
  const char* terminal;  // the inverter's
  u16 inverterCost;
  tNames internalSources;             // the first on input 0, the others from input 18
  std::optional<u32> restingInput{};  // of a selector that can be disconnected
};

// Builds two multiplexers in series for each signal: a selector that ends in the raw terminal, and
// an inverter from there to the final one. The signals share one input layout: the first internal
// source is 0, TKR/SafePFI0 is 1, PFI1 to PFI9 are 2 to 10, TBUS0 to TBUS6 are 11 to 17, and the
// other internal sources start at 18. For Ctr0Source this puts TKR/Counter1TC on input 19.
void addSignals(tDescription& board, tRoutable routable, std::initializer_list<tSignal> signals) {
  for (const tSignal& signal : signals) {
    // Must hold at least one name: front() and begin() + 1 are undefined on an empty list.
    const tNames& internal = signal.internalSources;
    tInputs inputs = inOrder(joined(
        {{internal.front(), "TKR/SafePFI0"}, pfiPins(), busPins(), tNames(internal.begin() + 1, internal.end())}));
    // Appended separately because its input number does not follow from its position.
    inputs.emplace_back("Low", kSelectLow);
    tMultiplexer selector{signal.raw, signal.selectorCost, selectedBy(signal.fields.select, inputs)};
    // Asks whether a resting input was given, not what it is: 0 is a valid one and still gets its
    // entry.
    if (signal.restingInput) selector.disconnect.push_back({signal.fields.select, *signal.restingInput});
    board.addMultiplexers(
        routable, {selector, inverter(signal.terminal, signal.inverterCost, signal.raw, signal.fields.polarity)});
  }
}

// The names added here are terminals in their own right, while addChipNames makes others mere
// aliases, so the two functions have to agree on which is which.
void addInnerTerminals(tDescription& board, const tChipWiring& wiring) {
  const tTraits ai{kInternal, kAI, {"TKR/AI"}};
  const tTraits ao{kInternal, kAO, {"TKR/AO"}};
  board.addTerminals(
      {"TKR/AI_IN_TIMEBASE1", "TKR/AI_EXTMUX_CLK_Out", "TKR/AI_SCAN_IN_PROG_Out", "TKR/AI_STOP_Out",
       "TKR/AI_DIV_TC_Out", "TKR/AI_START_Pulse", "TKR/AI_START_Dummy_Pulse", "TKR/AI_SI_TC_Out", "TKR/AI_SI2_TC_Out",
       "TKR/AI_SI_Source", "TKR/AI_SI2_Source", "TKR/AI_STOP", "TKR/AI_STOP_IN_Out", "TKR/AI_External_Gate"},
      ai);
  // The four names that only the other branch adds, those of the update and the start trigger,
  // become aliases of ao/SampleClock and ao/StartTrigger in addChipNames under the same flag. The
  // two conditions must change together, or these names would be defined twice or not at all.
  if (wiring.hasAOTerminals) {
    board.addTerminals({"TKR/AO_IN_TIMEBASE1", "TKR/AO_UI_TC_Out", "TKR/AO_UI_Source", "TKR/AO_External_Gate"}, ao);
  } else {
    board.addTerminals({"TKR/AO_IN_TIMEBASE1", "TKR/AO_UPDATE_Out", "TKR/AO_START1_Out", "TKR/AO_UI_TC_Out",
                        "TKR/AO_UPDATE_Source", "TKR/AO_UI_Source", "TKR/AO_START1", "TKR/AO_External_Gate"},
                       ao);
  }
  board.addTerminals({"TKR/G_IN_TIMEBASE1"}, {kInternal, kGeneral, {"TKR/CTR0", "TKR/CTR1"}});
  board.addTerminals({"TKR/Counter0TC", "TKR/Counter0SourceRaw", "TKR/Counter0GateRaw"},
                     {kInternal, kCounter0, {"TKR/CTR0"}});
  // The lower-case c is part of the name. addCounterInputs spells its selector's output the same
  // way, and the two have to match.
  board.addTerminals({"TKR/Counter1TC", "TKR/counter1SourceRaw", "TKR/Counter1GateRaw"},
                     {kInternal, kCounter1, {"TKR/CTR1"}});
  board.addTerminals(pfiPins(), {kChipPin});
  board.addTerminals({"TKR/SafePFI0", "TKR/Safe_AI_START1_Out", "TKR/PFI0_Input_Lock_Out", "TKR/PFI0_Output_Lock_Out",
                      "TKR/EXTMUXCLK"});
  board.addTerminals({"TKR/TBUSBoard0"}, {kChipPin});
  board.addTerminals({"TKR/TBUSBoard1", "TKR/TBUSBoard2", "TKR/TBUSBoard3"});
  board.addTerminals(wiring.unwiredBusPins);
  board.addTerminals({"TKR/TBUSSubSelection1", "TKR/TBUS_OSC", "TKR/IN_TIMEBASE_div_100", "TKR/IN_TIMEBASE_div_2",
                      "TKR/IN_TIMEBASE2"});
  board.addTerminals(
      {"TKR/AI/AI_START1_Raw", "TKR/AI/AI_START2_Raw", "TKR/AI/AI_SI_Source_Raw", "TKR/AI/AI_CONVERT_Raw",
       "TKR/AI/AI_START_Raw", "TKR/AI/AI_STOP_Raw", "TKR/AI/AI_External_Gate_Raw"},
      ai);
  board.addTerminals(
      {"TKR/AO/AO_START1_Raw", "TKR/AO/AO_UPDATE_Source_Raw", "TKR/AO/AO_UI_Source_Raw", "TKR/AO/AO_External_Gate_Raw"},
      ao);
}

// Some aliases lead to further aliases: TKR/AI/AI_CONVERT stands for TKR/AI_CONVERT, which stands
// for ai/SampleClock. A signal and its _Out twin share one target, so a route may name either.
void addChipNames(tDescription& board, const tChipWiring& wiring) {
  board.addAliases({"TKR/AI_CONVERT", "TKR/AI_CONVERT_Out"}, "ai/SampleClock");
  board.addAliases({"TKR/AI_START", "TKR/AI_START_Out"}, "ai/StartClock");
  board.addAliases({"TKR/AI_START1", "TKR/AI_START1_Out"}, "ai/StartTrigger");
  board.addAliases({"TKR/AI_START2", "TKR/AI_START2_Out"}, "ai/ReferenceTrigger");
  if (wiring.hasAOTerminals) {
    board.addAliases({"TKR/AO_START1", "TKR/AO_START1_Out"}, "ao/StartTrigger");
    board.addAliases({"TKR/AO_UPDATE_Source", "TKR/AO_UPDATE_Out"}, "ao/SampleClock");
  }
  // Counter0Output and GPCTR0_OUT are different things: the first is the counter's internal
  // output, the second the pin that addPins drives from it.
  for (const std::string counter : {"0", "1"}) {
    board.addAliases({"TKR/Counter" + counter + "Output"}, "Ctr" + counter + "InternalOutput");
    board.addAliases({"TKR/Counter" + counter + "Gate"}, "Ctr" + counter + "Gate");
    board.addAliases({"TKR/Counter" + counter + "Source"}, "Ctr" + counter + "Source");
    board.addAliases({"TKR/GPCTR" + counter + "_OUT"}, "Ctr" + counter + "Out");
  }
  board.addAliases({"TKR/IN_TIMEBASE"}, "MasterTimebase");
  // 20 MHz divided by 200 is 100 kHz, hence this pair of names.
  board.addAliases({"TKR/IN_TIMEBASE_div_200"}, "100kHzTimebase");
  board.addAliases({"TKR/OSC"}, "20MHzTimebase");
  for (const std::string name : {"PFI0", "High", "Low", "Software"}) board.addAliases({"TKR/" + name}, name);
  const tNames busLines = numbered("TBUS", 0, kChipBusLineCount - 1);
  for (u32 line = 0; line < kChipBusLineCount; ++line) {
    const std::string number = std::to_string(line);
    board.addAliases({"TKR/" + busLines[line], busLines[line], "PXI_Trig" + number}, wiring.busStem + number);
  }

  // The AI and the AO side each have their own name for the signals that they see.
  const tNames seenByBoth =
      joined({{"High", "Low", "Software", "IN_TIMEBASE2", "SafePFI0"}, numbered("PFI", 1, kLastPFI), busLines});
  // The two lists follow what each side can select: the AI side takes counter 0's output, the AO
  // side counter 1's and the AI start trigger, as in the sources of addAISide and addAOSide.
  const tNames seenByAI{"AI_CONVERT",       "AI_START",        "AI_START1",      "AI_START2",     "AI_DIV_TC_Out",
                        "AI_External_Gate", "AI_IN_TIMEBASE1", "AI_SI2_Source",  "AI_SI2_TC_Out", "AI_SI_Source",
                        "AI_SI_TC_Out",     "AI_STOP",         "AI_STOP_IN_Out", "Counter0Output"};
  const tNames seenByAO{"AO_External_Gate", "AO_IN_TIMEBASE1",  "AO_UI_Source",  "AO_UI_TC_Out",
                        "AO_START1",        "AO_UPDATE_Source", "AI_START1_Out", "Counter1Output"};
  for (const std::string& name : joined({seenByBoth, seenByAI})) board.addAliases({"TKR/AI/" + name}, "TKR/" + name);
  for (const std::string& name : joined({seenByBoth, seenByAO})) board.addAliases({"TKR/AO/" + name}, "TKR/" + name);
}

// The counters are cross-coupled: each can take the other's TC as its source and the other's
// internal output as its gate, on input 19 in both cases. A route from MasterTimebase to
// Ctr0Source passes three multiplexers, those of TKR/G_IN_TIMEBASE1, of the raw terminal and of
// the inverter.
void addCounterInputs(tDescription& board) {
  // One list serves three separate selects, so AI, AO and the counters may each run from a
  // different choice.
  const tNames timebases{"MasterTimebase", "TKR/IN_TIMEBASE_div_2"};
  board.addMultiplexers(tRoutable::kTimingController,
                        {choice("TKR/AI_IN_TIMEBASE1", 4, kAITimebaseSelect, timebases),
                         choice("TKR/AO_IN_TIMEBASE1", 3, kAOTimebaseSelect, timebases),
                         choice("TKR/G_IN_TIMEBASE1", 4, kCounterTimebaseSelect, timebases)});
  // clang-format off
  addSignals(board, tRoutable::kTimingController, {
      {kCounter0Source, "TKR/Counter0SourceRaw", 23, "Ctr0Source", 10,
       {"TKR/G_IN_TIMEBASE1", "TKR/IN_TIMEBASE2", "TKR/Counter1TC"}},
      {kCounter0Gate, "TKR/Counter0GateRaw", 23, "Ctr0Gate", 10,
       {"ai/StartTrigger", "ai/ReferenceTrigger", "Ctr1InternalOutput"}},
      {kCounter1Source, "TKR/counter1SourceRaw", 23, "Ctr1Source", 3,
       {"TKR/G_IN_TIMEBASE1", "TKR/IN_TIMEBASE2", "TKR/Counter0TC"}},
      {kCounter1Gate, "TKR/Counter1GateRaw", 23, "Ctr1Gate", 3,
       {"ai/StartTrigger", "ai/ReferenceTrigger", "Ctr0InternalOutput"}}});
  // clang-format on
}

// PFI1 to PFI9 have one fixed source each, so a route to such a pin takes just its enable. PFI0
// goes through an extra stage in both directions: outward ai/StartTrigger passes
// TKR/Safe_AI_START1_Out, inward PFI0Select passes TKR/SafePFI0, and the other choice of each
// stage is a lock terminal. The source of PFI7 is itself a choice, made by kStartPulseSelect.
void addPins(tDescription& board) {
  const auto pfi = [](u32 pin, const char* source) {
    return switched("TKR/PFI" + std::to_string(pin), 32, source, fieldOfLine(kPFI0Enable, pin));
  };
  tMultiplexer counter1Output = inverter("Ctr1Out", 4, "Ctr1InternalOutput", kCounter1OutputPolarity);
  // The inverter is given just the polarity field, so the enable is added to each of its sources;
  // whichever polarity is taken then also turns the pin on. The loop needs the reference, as a
  // change to a copy would be lost.
  for (tSource& source : counter1Output.sources) source.attributes.push_back({kCounter1OutputEnable, 1});
  counter1Output.disconnect.push_back({kCounter1OutputEnable, 0});

  // clang-format off
  board.addMultiplexers(tRoutable::kTimingController, {
      switched("PFI0", 6, "TKR/Safe_AI_START1_Out", kPFI0Enable),
      restingChoice("TKR/Safe_AI_START1_Out", 6, kPFI0OutputSelect, {"TKR/PFI0_Output_Lock_Out", "ai/StartTrigger"}),
      restingChoice("TKR/SafePFI0", 34, kPFI0InputSelect, {"TKR/PFI0_Input_Lock_Out", "PFI0Select"}),
      pfi(1, "ai/ReferenceTrigger"),
      pfi(2, "ai/SampleClock"),
      pfi(3, "Ctr1Source"),
      pfi(4, "Ctr1Gate"),
      pfi(5, "TKR/AO_UPDATE_Out"),
      pfi(6, "TKR/AO_START1_Out"),
      pfi(7, "TKR/AI_START_Dummy_Pulse"),
      choice("TKR/AI_START_Dummy_Pulse", 2, kStartPulseSelect, {"TKR/AI_START_Pulse", "TKR/AI_SCAN_IN_PROG_Out"}),
      pfi(8, "Ctr0Source"),
      pfi(9, "Ctr0Gate"),
      switched("Ctr0Out", 18, kCounter0OutputSelect, inOrder(joined({{"Ctr0InternalOutput"}, busPins()})),
               kCounter0OutputEnable),
      counter1Output,
      switched("TKR/EXTMUXCLK", 6, kMuxClockSelect, inOrder({"TKR/AI_EXTMUX_CLK_Out", "Low", "High"}), kMuxClockEnable)});
  // clang-format on
}

// Bus lines and board lines can feed each other: TBUS2 is input 2 of each board line and
// TBUSBoard1 is input 9 of each bus line, so a signal can go from TBUS2 over TBUSBoard1 to TBUS4.
// TKR/TBUS_OSC also works both ways, as a source of MasterTimebase or driven from the 20 MHz
// timebase.
void addTriggerBus(tDescription& board, const tChipWiring& wiring) {
  const auto add = [&](const tMultiplexer& added) { board.addMultiplexers(tRoutable::kTimingController, {added}); };

  const tInputs boardLineInputs = inOrder(joined({busPins(), {"TKR/AI_STOP_Out"}}));
  for (u32 line = 0; line < kBoardLineCount; ++line) {
    add(switched(boardLines()[line], 30, fieldOfLine(kBoardLine0Select, line), boardLineInputs,
                 fieldOfLine(kBoardLine0Enable, line)));
  }
  // The bus lines share this one choice on their input 7, so Ctr0Out and ai/StartClock cannot go
  // out on two lines at once by this way.
  add(choice("TKR/TBUSSubSelection1", 9, kSubSelection, {"Ctr0Out", "ai/StartClock"}));

  const tInputs busInputs =
      inOrder(joined({{"ai/StartTrigger", "ai/ReferenceTrigger", "ai/SampleClock", "TKR/AO_UPDATE_Out",
                       "TKR/AO_START1_Out", "Ctr0Source", "Ctr0Gate", "TKR/TBUSSubSelection1"},
                      boardLines()}));
  constexpr u32 kSelectorsPerRegister = 4;
  for (u32 line = 0; line < kChipBusLineCount; ++line) {
    const u32 selector =
        fieldOfLine(line < kSelectorsPerRegister ? kBusLine0Select : kBusLine4Select, line % kSelectorsPerRegister);
    add(switched(busPins()[line], wiring.busLineCosts[line], selector, busInputs, fieldOfLine(kBusLine0Enable, line)));
  }

  add(choice("TKR/IN_TIMEBASE2", 6, kSlowTimebaseSelect, {"100kHzTimebase", "TKR/IN_TIMEBASE_div_100"}));
  add(restingChoice("MasterTimebase", 10, kMasterTimebaseSelect, {"20MHzTimebase", "TKR/TBUS_OSC"}));
  add(switched("TKR/TBUS_OSC", 4, "20MHzTimebase", kBusClockEnable));
}

// The two triggers rest on input 0, which is Software for the reference and the start trigger
// alike, the gate rests on High, and the sample and start clocks rest on the converters' clock.
// TKR/AI_SI_Source and TKR/AI_STOP have no resting input. TKR/AI_SI2_Source can follow
// TKR/AI_SI_Source, and such a route then depends on that signal's selector as well.
void addAISide(tDescription& board) {
  // clang-format off
  addSignals(board, tRoutable::kAIController, {
      {kAIStartTrigger, "TKR/AI/AI_START1_Raw", 44, "ai/StartTrigger", 13, {"Software", "Ctr0InternalOutput"}, 0},
      {kAIReferenceTrigger, "TKR/AI/AI_START2_Raw", 42, "ai/ReferenceTrigger", 12, {"Software"}, 0},
      {kAISampleInterval, "TKR/AI/AI_SI_Source_Raw", 22, "TKR/AI_SI_Source", 3,
       {"TKR/AI_IN_TIMEBASE1", "TKR/IN_TIMEBASE2"}},
      {kAIConvert, "TKR/AI/AI_CONVERT_Raw", 46, "ai/SampleClock", 10,
       {"TKR/AI_SI2_TC_Out", "Software", "Ctr0InternalOutput"}, kSelectConverterClock},
      {kAIStartClock, "TKR/AI/AI_START_Raw", 46, "ai/StartClock", 3,
       {"TKR/AI_SI_TC_Out", "Software", "Ctr0InternalOutput"}, kSelectConverterClock},
      {kAIStop, "TKR/AI/AI_STOP_Raw", 24, "TKR/AI_STOP", 2,
       {"TKR/AI_DIV_TC_Out", "TKR/AI_SI2_TC_Out", "TKR/AI_STOP_IN_Out", "High"}},
      {kAIGate, "TKR/AI/AI_External_Gate_Raw", 42, "TKR/AI_External_Gate", 2, {"High"}, 0}});
  // clang-format on
  board.addMultiplexers(tRoutable::kAIController, {choice("TKR/AI_SI2_Source", 2, kAISecondIntervalSelect,
                                                          {"TKR/AI_SI_Source", "TKR/AI_IN_TIMEBASE1"})});
}

// None of these signals has a resting input, so addSignals gives their selectors no disconnect
// setting. Input 18 is Ctr1InternalOutput for the update and ai/StartTrigger for the start
// trigger.
void addAOSide(tDescription& board, const tChipWiring& wiring) {
  // Goes to the inverters of the update and the start trigger, whose outputs are the board's own
  // ao/ terminals when the flag is set. The other two signals cost 2 either way.
  const u16 terminalCost = wiring.hasAOTerminals ? 10 : 2;
  // clang-format off
  addSignals(board, tRoutable::kAO, {
      {kAOUpdate, "TKR/AO/AO_UPDATE_Source_Raw", 22, "TKR/AO_UPDATE_Source", terminalCost,
       {"TKR/AO_UI_TC_Out", "Ctr1InternalOutput"}},
      {kAOUpdateInterval, "TKR/AO/AO_UI_Source_Raw", 22, "TKR/AO_UI_Source", 2,
       {"TKR/AO_IN_TIMEBASE1", "TKR/IN_TIMEBASE2"}},
      {kAOGate, "TKR/AO/AO_External_Gate_Raw", 21, "TKR/AO_External_Gate", 2, {"High"}},
      {kAOStartTrigger, "TKR/AO/AO_START1_Raw", 22, "TKR/AO_START1", terminalCost, {"Software", "ai/StartTrigger"}}});
  // clang-format on
}

}  // namespace

void addAITerminals(tDescription& board) {
  board.addTerminals({"ai/StartTrigger", "ai/ReferenceTrigger"}, {kTaskSignal, kAI, {"AI"}});
  board.addTerminals({"ai/StartClock"}, {kStartClock, kAI, {"AI"}});
  board.addTerminals({"ai/SampleClock"}, {kClockOrInput, kAI, {"AI"}});
}

void addCounterAndSourceTerminals(tDescription& board) {
  board.addTerminals({"Ctr0Out"}, {kChipPin, kGeneral, {"CTR0"}});
  board.addTerminals({"Ctr0Gate", "Ctr0Source"}, {kChipPin, kCounter0, {"CTR0"}});
  board.addTerminals({"Ctr0InternalOutput"}, {kCounterOutput, kGeneral, {"CTR0"}});
  board.addTerminals({"Ctr1Out", "Ctr1Gate"}, {kCounter1Pin, kCounter1, {"CTR1"}});
  // Unlike Ctr0Source, which is added as a chip pin, this one counts as internal.
  board.addTerminals({"Ctr1Source"}, {kInternal, kCounter1, {"CTR1"}});
  board.addTerminals({"Ctr1InternalOutput"}, {kCounterOutput, kGeneral, {"CTR1"}});
  board.addTerminals({"MasterTimebase"});
  board.addTerminals({"100kHzTimebase", "20MHzTimebase"}, {kFixedTimebase});
  board.addTerminals({"Software", "Low"});
  board.addTerminals({"High"}, {kInternal, kAI});
  board.addTerminals({"AnalogChannel", "PFI0Select"});
  board.addTerminals({"OnboardClock"}, {kOscillator});
}

// Terminals and aliases go in before the multiplexers that refer to them. The names from
// addAITerminals and addCounterAndSourceTerminals, such as ai/StartTrigger and Ctr0Source, are
// used here but not added, so the caller has to add them itself.
void addTimingController(tDescription& board, const tChipWiring& wiring) {
  addInnerTerminals(board, wiring);
  addChipNames(board, wiring);
  addCounterInputs(board);
  addPins(board);
  addTriggerBus(board, wiring);
  addAISide(board);
  addAOSide(board, wiring);
}

}  // namespace nKTVIBR100::nTopography
