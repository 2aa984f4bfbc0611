/*
 * Checks the static routing tables of five boards against expected counts, names, wiring, costs
 * and register attributes. A board's descriptor is a graph: vertices are terminals, edges join
 * them, and a mux record stands for a multiplexer that feeds one destination. Beside it lie
 * configuration nodes, grouped by routable, that say which attributes select a source or
 * disconnect it. The parameterised tests check that these views agree with one another on each
 * board, and the plain tests pin chosen rows to literal values. Indices tie the views together, so
 * inserting a terminal or a record shifts many of the expected numbers.
 */
#include <gmock/gmock.h>
#include <strings.h>

#include <map>
#include <set>

#include "platform/os/text.h"
#include "tests/support/tModuleTest.h"
#include "topography/topographies.h"

namespace nKTVIBR100 {
namespace {

using namespace nKTWEG210;
using nTopography::tTables;
using testing::ElementsAre;

const tTables& pci() { return nPCIQenA::tTopography::getTables(); }
const tTables& pxi() { return nPXIQenA::tTopography::getTables(); }
const tTables& larx() { return nPXILarx::tTopography::getTables(); }

// Compares with regard to case, unlike the order check on aliases below. An unknown name fails the
// test and yields 0, the vertex that no alias may have, so the caller can go on with a valid
// index.
u32 vertexOf(const tTables& tables, std::string_view name) {
  for (const tAlias& alias : std::span(tables.getDescriptor().aliases, tables.getDescriptor().aliasCount)) {
    if (alias.name == name) return alias.vertex;
  }
  ADD_FAILURE() << "no terminal " << name;
  return 0;
}

// A record's index counts across the whole board, while nodes are counted per routable. Larx
// record 66 belongs to routable 2, whose first record is 65, so its node is number 1.
const tComponentConfigurationNode& nodeOf(const tTables& tables, const tMuxRecord& record) {
  return tables.getNodes(record.routable)[record.index - tables.getDescriptor().firstMuxRecords[record.routable]];
}

struct tCounts {
  const char* className;
  // A function instead of a reference, so the tables are fetched when a fixture is built and not
  // while the parameter list is set up.
  const tTables& (*tables)();
  // The vertex count includes vertex 0, which is no terminal. Sources exceed edges because a
  // multiplexer may list one source in two variants: that makes two options but one edge, hence
  // 514 against 498 on the PCIQenA.
  u32 vertices, aliases, edges, sources;
  // Indexed by routable. On the full boards the first record is the running sum of the node
  // counts: 0, 17, 17 + 42 = 59, 59 + 15 = 74. On the two FPGA boards routables 1 to 3 have no
  // nodes, and their first record is 0.
  std::array<u32, 4> firstRecords, nodes;
  // Of the register map's routable. The other three are the same on every board.
  std::set<u32> handlers;
};

class tEveryTopography : public tModuleTest, public testing::WithParamInterface<tCounts> {
 protected:
  // The order of these three members matters: graph is bound through tables, and records is built
  // from graph.
  const tTables& tables = GetParam().tables();
  const tTopographyDescriptor& graph = tables.getDescriptor();
  const std::span<const tMuxRecord> records{graph.muxRecords, graph.muxRecordCount};
};

// clang-format off
INSTANTIATE_TEST_SUITE_P(, tEveryTopography, testing::Values(
    tCounts{"nPCIQenA::tTopography", pci, 109, 218, 498, 514, {0, 17, 59, 74}, {17, 42, 15, 8}, {7, 8, 9, 10}},
    tCounts{"nPXIQenA::tTopography", pxi, 110, 230, 498, 514, {0, 17, 59, 74}, {17, 42, 15, 8}, {7, 8, 9, 10}},
    tCounts{"nPXILarx::tTopography", larx, 108, 240, 523, 539, {0, 23, 65, 80}, {23, 42, 15, 8}, {3, 4, 5, 34}},
    tCounts{"nPXI_QenA_FPGA::tTopography", nPXI_QenA_FPGA::tTopography::getTables, 22, 21, 19, 19, {}, {17},
            {7, 8, 9, 10}},
    tCounts{"nPXI_Larx_FPGA::tTopography", nPXI_Larx_FPGA::tTopography::getTables, 29, 28, 44, 44, {}, {23},
            {3, 4, 5, 34}}));
// clang-format on

TEST_P(tEveryTopography, IsCreatedByNameAndClonedWithTheSameTables) {
  const auto topography =
      newInstanceAs<iTopography>(nKTKLM100::tClass::forName(GetParam().className, status.code()), status.code());
  ASSERT_TRUE(topography);
  const std::unique_ptr<nKTKLM100::iCloneable> copy(topography->clone(status.code()));
  ASSERT_TRUE(isClean(status));
  // Addresses are compared, so an equal copy of the tables would fail: the object and its clone
  // have to share one descriptor.
  EXPECT_EQ(topography->getDescriptor(status), &graph);
  EXPECT_EQ(objectCast<iTopography>(copy.get())->getDescriptor(status), &graph);
}

TEST_P(tEveryTopography, HasSortedAliasesThatIncludeEveryTerminalsOwnName) {
  ASSERT_EQ(graph.vertexCount, GetParam().vertices);
  ASSERT_EQ(graph.aliasCount, GetParam().aliases);
  for (u32 i = 0; i < graph.aliasCount; ++i) {
    EXPECT_NE(graph.aliases[i].vertex, 0U) << graph.aliases[i].name;
    // Demanding a result below zero also rules out two aliases that differ by case alone. A lookup
    // that ignores case, as the registration tests show with "syncpulse", could not tell such a
    // pair apart.
    EXPECT_TRUE(i == 0 || strcasecmp(graph.aliases[i - 1].name, graph.aliases[i].name) < 0) << graph.aliases[i].name;
  }
  for (u32 vertex = 1; vertex < graph.vertexCount; ++vertex) {
    EXPECT_EQ(vertexOf(tables, graph.vertices[vertex].name), vertex);
    // Without a bit here a terminal would match no mask, not even the one for all terminal sets.
    EXPECT_NE(graph.vertices[vertex].terminalSets, 0U) << graph.vertices[vertex].name;
  }
}

TEST_P(tEveryTopography, HasOneEdgeEachWayForEveryDistinctSourceOfAMultiplexer) {
  using tLink = std::tuple<u32, u32, u32>;  // source, destination, record
  std::set<tLink> expected;
  u32 sourceCount = 0;
  for (const tMuxRecord& record : records) {
    sourceCount += record.sourceCount;
    for (const tMuxSource& source : std::span(record.sources, record.sourceCount)) {
      expected.emplace(source.vertex, record.destination, record.index);
    }
  }
  EXPECT_EQ(sourceCount, GetParam().sources);
  EXPECT_EQ(expected.size(), GetParam().edges);

  // Multisets, so an edge that the tables hold twice fails the comparison instead of vanishing in
  // a set.
  std::multiset<tLink> outgoing, incoming;
  for (u32 vertex = 0; vertex < graph.vertexCount; ++vertex) {
    for (const tEdge& edge : std::span(graph.outgoingEdges[vertex].edges, graph.outgoingEdges[vertex].count)) {
      outgoing.emplace(vertex, edge.otherVertex, edge.muxRecord);
    }
    for (const tEdge& edge : std::span(graph.incomingEdges[vertex].edges, graph.incomingEdges[vertex].count)) {
      // The source goes first here too, although the edge is found under its destination. This
      // lets both lists be compared directly.
      incoming.emplace(edge.otherVertex, vertex, edge.muxRecord);
    }
  }
  EXPECT_EQ(outgoing, std::multiset(expected.begin(), expected.end()));
  EXPECT_EQ(incoming, outgoing);
  EXPECT_EQ(graph.outgoingEdges[0].count + graph.incomingEdges[0].count, 0U) << "a name is misspelt";
}

TEST_P(tEveryTopography, HasANodeThatMirrorsEachRecord) {
  // Runs on across the routables without a reset, because records lie in routable order: on the
  // PCIQenA the nodes of routable 1 start at record 17.
  u32 index = 0;
  for (u32 routable = 0; routable < kRoutableCount; ++routable) {
    EXPECT_EQ(graph.firstMuxRecords[routable], GetParam().firstRecords[routable]);
    ASSERT_EQ(tables.getNodes(routable).size(), GetParam().nodes[routable]);
    for (const tComponentConfigurationNode& node : tables.getNodes(routable)) {
      const tMuxRecord& record = records[index];
      EXPECT_EQ(std::tuple(record.index, record.routable), std::tuple(index++, routable));
      EXPECT_EQ(node.destination, record.destination);
      EXPECT_EQ(node.disconnectOption != nullptr, record.isDisconnectable == 1);
      // Source -1 marks an option that lets go of the destination. This is why source is signed
      // and is cast before it is compared with a vertex.
      EXPECT_TRUE(node.disconnectOption == nullptr || node.disconnectOption->source == -1);
      // Stops the test before the loop below could index past the shorter of the two lists.
      ASSERT_EQ(node.sourceOptionCount, record.sourceCount);
      for (u32 i = 0; i < record.sourceCount; ++i) {
        EXPECT_EQ(std::tuple(u32(node.sourceOptions[i].source), node.sourceOptions[i].variant),
                  std::tuple(record.sources[i].vertex, record.sources[i].variant));
      }
    }
  }
  EXPECT_EQ(index, graph.muxRecordCount);
}

TEST_P(tEveryTopography, UsesExactlyTheAttributesThatEachRoutableHandles) {
  // Handlers for the two routables that are registers, whole identifiers for the two caches.
  const std::set<u32> expected[] = {
      GetParam().handlers,
      {8, 41, 42, 45, 46, 54, 55, 57, 59, 60, 61, 62},
      {0x40000006, 0x30000006, 0x0800000A, 0x4000000A, 0x2000000A, 0x3800000A, 0x0800000B, 0x4000000B, 0x2000000B,
       0x3800000B, 0x38000006, 0x28000006, 0x38000009, 0x08000009, 0x10000009},
      {0x40000019, 0x28000019, 0x38000019, 0x20000019, 0x3000001B, 0x1800001B, 0x0800001E, 0x3000001E}};
  // Ends at the first routable without nodes, so on the FPGA boards the expected sets for the chip
  // and its caches go unused.
  for (u32 routable = 0; routable < kRoutableCount && GetParam().nodes[routable] != 0; ++routable) {
    std::set<u32> used;
    std::map<u32, u32> owners;
    for (const tComponentConfigurationNode& node : tables.getNodes(routable)) {
      std::vector options(node.sourceOptions, node.sourceOptions + node.sourceOptionCount);
      if (node.disconnectOption != nullptr) options.push_back(*node.disconnectOption);
      for (const tConfigurationOption& option : options) {
        for (const auto& [identifier, value] : std::span(option.attributes, option.attributeCount)) {
          // The mask keeps the low 27 bits, which hold the handler number: 0x1000003C gives 0x3C,
          // the 60 in the list above. The five bits it drops tell apart identifiers of one
          // handler.
          used.insert(routable < 2 ? identifier & 0x7FFFFFF : identifier);
          // emplace leaves an existing entry alone, so owner is the destination that used the
          // identifier first.
          const u32 owner = owners.emplace(identifier, node.destination).first->second;
          // The register map is exempt because its multiplexers do share identifiers: on the Larx,
          // record 20 sets 0x08000003 to 1 and record 21 sets it to 0.
          EXPECT_TRUE(routable == 0 || owner == node.destination)
              << "two multiplexers share " << std::hex << identifier;
        }
      }
    }
    // Equality works both ways: an attribute outside the list fails, and so does a listed one that
    // no option uses.
    EXPECT_EQ(used, expected[routable]) << "routable " << routable;
  }
}

// A cache slot knows its route only by the identifier, so a signal that got another's field would program the wrong
// one.
TEST(Topography, EachControllerMultiplexerSetsTheFieldOfItsOwnSignal) {
  using tRows = std::vector<std::pair<std::string, std::set<u32>>>;
  const tRows ai{{"TKR/AI/AI_START1_Raw", {0x0800000B}},
                 {"ai/StartTrigger", {0x4000000B}},
                 {"TKR/AI/AI_START2_Raw", {0x2000000B}},
                 {"ai/ReferenceTrigger", {0x3800000B}},
                 {"TKR/AI/AI_SI_Source_Raw", {0x38000006}},
                 {"TKR/AI_SI_Source", {0x28000006}},
                 {"TKR/AI/AI_CONVERT_Raw", {0x40000006}},
                 {"ai/SampleClock", {0x30000006}},
                 {"TKR/AI/AI_START_Raw", {0x0800000A}},
                 {"ai/StartClock", {0x4000000A}},
                 {"TKR/AI/AI_STOP_Raw", {0x2000000A}},
                 {"TKR/AI_STOP", {0x3800000A}},
                 {"TKR/AI/AI_External_Gate_Raw", {0x08000009}},
                 {"TKR/AI_External_Gate", {0x10000009}},
                 {"TKR/AI_SI2_Source", {0x38000009}}};
  // The QenA boards have no AO terminals of their own, so the chip's names stand in for them.
  const auto ao = [](const char* sampleClock, const char* startTrigger) {
    return tRows{{"TKR/AO/AO_UPDATE_Source_Raw", {0x40000019}}, {sampleClock, {0x28000019}},
                 {"TKR/AO/AO_UI_Source_Raw", {0x38000019}},     {"TKR/AO_UI_Source", {0x20000019}},
                 {"TKR/AO/AO_External_Gate_Raw", {0x3000001B}}, {"TKR/AO_External_Gate", {0x1800001B}},
                 {"TKR/AO/AO_START1_Raw", {0x0800001E}},        {startTrigger, {0x3000001E}}};
  };
  const tRows qenAAO = ao("TKR/AO_UPDATE_Source", "TKR/AO_START1");
  // The AO rows are held by value because ao() returns a temporary for the Larx, and a reference
  // to it would dangle after this statement.
  const std::tuple<const tTables&, const tRows&, tRows> boards[] = {
      {pci(), ai, qenAAO}, {pxi(), ai, qenAAO}, {larx(), ai, ao("ao/SampleClock", "ao/StartTrigger")}};
  for (const auto& [tables, expectedAI, expectedAO] : boards) {
    const auto fieldsOf = [&](u32 routable) {
      tRows rows;
      for (const tComponentConfigurationNode& node : tables.getNodes(routable)) {
        std::vector options(node.sourceOptions, node.sourceOptions + node.sourceOptionCount);
        if (node.disconnectOption != nullptr) options.push_back(*node.disconnectOption);
        // Gathers the source options and the disconnection together, so a single identifier
        // remains only if they all write the same one.
        std::set<u32> identifiers;
        for (const tConfigurationOption& option : options) {
          for (const tRouteAttribute& attribute : std::span(option.attributes, option.attributeCount)) {
            identifiers.insert(attribute.identifier);
          }
        }
        rows.emplace_back(tables.getDescriptor().vertices[node.destination].name, identifiers);
      }
      return rows;
    };
    EXPECT_EQ(fieldsOf(2), expectedAI);
    EXPECT_EQ(fieldsOf(3), expectedAO);
  }
}

TEST(Topography, TerminalsHaveTheirNumbersAndTraits) {
  constexpr u32 kAll = 0xFFFFFFFF;
  const struct {
    const tTables& tables;
    u32 index;
    const char* name;
    u32 flags, category;
    // Kind and family run together, four letters each: "trigtpxs" is "trig" and "tpxs".
    const char* tags;
    i32 line;
    // A bit mask of the sets that the terminal belongs to. kAll overlaps with whatever nonzero
    // mask a device is registered with, while 0x1 needs bit 0 of it.
    u32 sets;
  } rows[] = {
      {larx(), 13, "PXI_Star12", 0x8E, 0, "trigtpxs", 12, 0x80000000},
      {larx(), 14, "PFI0", 0x52, 0, "ukwnukwn", -1, kAll},
      {larx(), 21, "PXI_Trig6", 0x96, 17, "trigtpxi", 6, 0x100},
      {larx(), 22, "PXI_Star", 0x96, 0, "trigtpxs", 1000000, 0x40000000},
      {larx(), 25, "ai/StartClock", 0x42, 1, "ukwnukwn", -1, 0x1},
      {larx(), 28, "DividedSampleClockTimebase", 0x12, 0, "ukwnukwn", -1, kAll},
      {larx(), 31, "ao/StartTrigger", 0x56, 2, "ukwnukwn", -1, 0x2},
      {larx(), 36, "Ctr1Out", 0x64, 4, "ukwnukwn", -1, 0x8},
      {larx(), 45, "High", 0x66, 1, "ukwnukwn", -1, kAll},
      {larx(), 67, "TKR/G_IN_TIMEBASE1", 0x66, 0, "ukwnukwn", -1, 0xC0},
      {larx(), 88, "TKR/TBUSBoard0", 0x46, 0, "ukwnukwn", -1, kAll},
      {larx(), 107, "TKR/AO/AO_External_Gate_Raw", 0x66, 2, "ukwnukwn", -1, 0x20},
      {pci(), 9, "TBUS8", 0x96, 17, "trigttbs", 16, 0x80},
      {pci(), 34, "PXIQenAFPGA0/PXI_Star1", 0x66, 0, "ukwnukwn", -1, kAll},
      {pci(), 66, "TKR/AO_START1", 0x66, 2, "ukwnukwn", -1, 0x10},
      {pxi(), 93, "TKR/TBUS5", 0x66, 0, "ukwnukwn", -1, kAll},
      {nPXI_QenA_FPGA::tTopography::getTables(), 21, "SyncPulseLine", 0x66, 0, "ukwnukwn", -1, kAll},
      {nPXI_Larx_FPGA::tTopography::getTables(), 22, "PXI_Trig0", 0x66, 0, "ukwnukwn", -1, kAll},
  };
  for (const auto& row : rows) {
    const tVertex& vertex = row.tables.getDescriptor().vertices[row.index];
    std::string tags;
    for (const tTag tag : {vertex.kind, vertex.family}) {
      // Reads a tag from its highest byte down, so 0x74726967 comes out as "trig".
      for (const u32 shift : {24, 16, 8, 0}) tags += static_cast<char>(static_cast<u32>(tag) >> shift);
    }
    EXPECT_STREQ(vertex.name, row.name);
    EXPECT_EQ(std::tuple(vertex.flags, u32(vertex.category), tags, vertex.line, vertex.terminalSets),
              std::tuple(row.flags, row.category, std::string(row.tags), row.line, row.sets))
        << row.name;
  }
}

// One name may lead to different terminals: PXIQenAFPGA0/SyncPulseLine is TBUS9 on the PCIQenA and
// PXI_Trig5 on the PXIQenA. On the latter TBUS5 means PXI_Trig5, yet TKR/AI/TBUS5 means TKR/TBUS5,
// a terminal of its own, while TKR/AI/TBUS4 leads to PXI_Trig4.
TEST(Topography, AliasesFollowEachBoardsWiring) {
  const std::tuple<const tTables&, const char*, const char*> rows[] = {
      {pci(), "PXIQenAFPGA0/PXI_Star", "TBUS8"},
      {pci(), "PXIQenAFPGA0/PXI_Star0", "TBUS8"},
      {pci(), "PXIQenAFPGA0/SyncPulseLine", "TBUS9"},
      {pci(), "PXI_Trig3", "TBUS3"},
      {pci(), "TKR/AO/AO_START1", "TKR/AO_START1"},
      {pxi(), "PXIQenAFPGA0/SyncPulseLine", "PXI_Trig5"},
      {pxi(), "TBUS5", "PXI_Trig5"},
      {pxi(), "TKR/AI/TBUS5", "TKR/TBUS5"},
      {pxi(), "TKR/AI/TBUS4", "PXI_Trig4"},
      {larx(), "PXILarxFPGA0/PXI_Trig6", "PXI_Trig6"},
      {larx(), "TKR/AO/AO_START1", "ao/StartTrigger"},
      {larx(), "TKR/AO/AI_START1_Out", "ai/StartTrigger"},
      {larx(), "TKR/AO/Counter1Output", "Ctr1InternalOutput"},
  };
  for (const auto& [tables, alias, terminal] : rows) {
    EXPECT_STREQ(tables.getDescriptor().vertices[vertexOf(tables, alias)].name, terminal) << alias;
  }
}

TEST(Topography, BusLinesAreGroupedByBus) {
  const auto groupsOf = [](const tTables& tables) {
    std::vector<std::string> texts;
    const tTopographyDescriptor& graph = tables.getDescriptor();
    for (const tBusLineGroup& group : std::span(graph.busLineGroups, graph.busLineGroupCount)) {
      const tBusLine& last = group.members[group.memberCount - 1];
      texts.push_back(oskSPrintf("%s: %u, to %s on %u", group.name, group.memberCount, graph.vertices[last.vertex].name,
                                 last.line));
    }
    return texts;
  };
  EXPECT_THAT(groupsOf(pci()), ElementsAre("TriggerX: 9, to TBUS9 on 18"));
  EXPECT_THAT(groupsOf(larx()), ElementsAre("WEGSTARx: 14, to PXI_Star on 1000000", "TriggerX: 7, to PXI_Trig6 on 6"));
  EXPECT_EQ(groupsOf(pxi()), groupsOf(larx()));
  EXPECT_THAT(groupsOf(nPXI_Larx_FPGA::tTopography::getTables()), ElementsAre());
}

// As in "destination (cost, sources, D and the record that owns the disconnection)".
TEST(Topography, MultiplexersHaveTheirCostsAndOwners) {
  // A destination may have two multiplexers. PXI_Trig2 on the Larx is fed by record 16 in the
  // register map and record 57 in the chip, and each names the other as the owner of its
  // disconnection. Record 54 on the PCIQenA owns its own, and rows without a D have no owner.
  const std::tuple<const tTables&, u32, const char*> rows[] = {
      {pci(), 0, "TBUS8 (6, 1, D0)"},
      {pci(), 1, "PXIQenAFPGA0/PXI_Star1 (2, 1, D1)"},
      {pci(), 14, "TBUS9 (4, 1)"},
      {pci(), 54, "TBUS5 (96, 12, D54)"},
      {pci(), 75, "TKR/AO_UPDATE_Source (2, 2)"},
      {pxi(), 14, "PXI_Trig5 (4, 1)"},
      {pxi(), 54, "TKR/TBUS5 (64, 12, D54)"},
      {pci(), 15, "SyncPulse (2, 1)"},
      {larx(), 0, "PXI_Star0 (6, 2, D0)"},
      {larx(), 13, "SampleClockTimebase (30, 2, D13)"},
      {larx(), 16, "PXI_Trig2 (69, 1, D57)"},
      {larx(), 21, "SyncPulse (14, 7)"},
      {larx(), 57, "PXI_Trig2 (102, 12, D16)"},
      {larx(), 22, "PFI0Select (2, 2)"},
      {larx(), 65, "TKR/AI/AI_START1_Raw (44, 20, D65)"},
      {larx(), 66, "ai/StartTrigger (13, 2)"},
      {larx(), 80, "TKR/AO/AO_UPDATE_Source_Raw (22, 20)"},
      {larx(), 81, "ao/SampleClock (10, 2)"},
  };
  for (const auto& [tables, index, expected] : rows) {
    const tTopographyDescriptor& graph = tables.getDescriptor();
    const tMuxRecord& record = graph.muxRecords[index];
    const tEdgeList& incoming = graph.incomingEdges[record.destination];
    u32 cost = 0;
    for (const tEdge& edge : std::span(incoming.edges, incoming.count)) {
      // Edges of another record may enter the same destination, so the index filters them. The
      // last match supplies the cost, and 0 remains if none matches.
      if (edge.muxRecord == record.index) cost = edge.cost;
    }
    const std::string owner = record.disconnectOwner ? oskSPrintf(", D%u", record.disconnectOwner->index) : "";
    EXPECT_EQ(
        oskSPrintf("%s (%u, %u%s)", graph.vertices[record.destination].name, cost, record.sourceCount, owner.c_str()),
        expected);
  }
}

TEST(Topography, OptionsCarryTheAttributesThatSelectTheirSource) {
  constexpr i32 kDisconnect = -1;
  const struct {
    const tTables& tables;
    u32 record;
    // A position in sourceOptions, or kDisconnect. The position need not be the value written:
    // option 19 of Larx record 65 is Low and writes 31.
    i32 option;
    const char* source;
    // Compared in order. Disconnecting may write less than connecting, as in Larx record 20, which
    // leaves 0x08000003 alone, or it may select another source: record 13 goes back to 9, the
    // value for OnboardClock.
    std::vector<tRouteAttribute> attributes;
  } rows[] = {
      {larx(), 2, 0, "SampleClockTimebase", {{0x30000004, 1}}},
      {larx(), 12, 1, "DividedSampleClockTimebase", {{0x68000022, 1}, {0x80000004, 1}}},
      {larx(), 0, kDisconnect, nullptr, {{0x20000004, 0}, {0x08000022, 0}}},
      {larx(), 13, 0, "OnboardClock", {{0x08000004, 9}}},
      {larx(), 13, 1, "PXI_Star", {{0x08000004, 8}}},
      {larx(), 13, kDisconnect, nullptr, {{0x08000004, 9}}},
      {larx(), 20, 0, "SyncPulse", {{0x50000003, 1}, {0x08000003, 1}}},
      {larx(), 20, kDisconnect, nullptr, {{0x50000003, 0}}},
      {larx(), 21, 5, "PXI_Trig5", {{0x18000003, 5}, {0x60000003, 1}, {0x10000003, 1}, {0x08000003, 0}}},
      {larx(), 22, 1, "AnalogChannel", {{0x58000005, 1}}},
      {larx(), 65, 0, "Software", {{0x0800000B, 0}}},
      {larx(), 65, 1, "TKR/SafePFI0", {{0x0800000B, 1}}},
      {larx(), 65, 10, "TKR/PFI9", {{0x0800000B, 10}}},
      {larx(), 65, 17, "PXI_Trig6", {{0x0800000B, 17}}},
      {larx(), 65, 18, "Ctr0InternalOutput", {{0x0800000B, 18}}},
      {larx(), 65, 19, "Low", {{0x0800000B, 31}}},
      {larx(), 65, kDisconnect, nullptr, {{0x0800000B, 0}}},
      {larx(), 66, 1, "TKR/AI/AI_START1_Raw", {{0x4000000B, 1}}},
      {larx(), 71, kDisconnect, nullptr, {{0x40000006, 3}}},
      {larx(), 80, 0, "TKR/AO_UI_TC_Out", {{0x40000019, 0}}},
      {larx(), 80, 18, "Ctr1InternalOutput", {{0x40000019, 18}}},
      {larx(), 87, 1, "TKR/AO/AO_START1_Raw", {{0x3000001E, 1}}},
      {pci(), 12, 0, "SampleClockTimebase", {{0x68000007, 1}}},
      {pci(), 13, 1, "TBUS8", {{0x08000008, 1}}},
      {pxi(), 14, 0, "SyncPulse", {{0x08000009, 1}}},
      {pxi(), 15, 0, "PXI_Trig5", {{0x18000008, 1}, {0x08000009, 0}}},
      {pxi(), 16, 1, "AnalogChannel", {{0x0800000A, 1}}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "record " << row.record << ", option " << row.option);
    const tTopographyDescriptor& graph = row.tables.getDescriptor();
    const tComponentConfigurationNode& node = nodeOf(row.tables, graph.muxRecords[row.record]);
    const tConfigurationOption& option =
        row.option == kDisconnect ? *node.disconnectOption : node.sourceOptions[row.option];
    // A disconnection has source -1, which must not be used as an index. EXPECT_STREQ takes two
    // null pointers as equal.
    EXPECT_STREQ(option.source < 0 ? nullptr : graph.vertices[option.source].name, row.source);
    EXPECT_EQ(std::vector(option.attributes, option.attributes + option.attributeCount), row.attributes);
  }
}

TEST(Topography, TheChipDrivesEachBusLineFromTwelveSourcesAndLetsGoOfIt) {
  const tTopographyDescriptor& graph = larx().getDescriptor();
  // Records 55 to 61, which lie within the chip's range of 23 to 64; 57, for example, feeds
  // PXI_Trig2. A record added before them moves this range.
  for (const tMuxRecord& record : std::span(graph.muxRecords + 55, 7)) {
    const tComponentConfigurationNode& node = nodeOf(larx(), record);
    const tRouteAttribute release = node.disconnectOption->attributes[0];
    EXPECT_EQ(release.value, 0U);
    std::vector<std::string> sources;
    for (const tConfigurationOption& option : std::span(node.sourceOptions, node.sourceOptionCount)) {
      ASSERT_EQ(option.attributeCount, 2U);
      // sources grows at the end of the loop body, so its size here is the position of the current
      // option: ai/SampleClock comes third and has to write 2.
      EXPECT_EQ(option.attributes[0].value, sources.size());
      // The source is selected first. The second write sets to 1 the identifier that the
      // disconnection sets to 0, and the log in the registration tests shows such a pair as
      // 1000003C=2 and 1000003E=1.
      EXPECT_EQ(option.attributes[1], (tRouteAttribute{release.identifier, 1}));
      sources.emplace_back(graph.vertices[option.source].name);
    }
    EXPECT_THAT(sources, ElementsAre("ai/StartTrigger", "ai/ReferenceTrigger", "ai/SampleClock", "ao/SampleClock",
                                     "ao/StartTrigger", "Ctr0Source", "Ctr0Gate", "TKR/TBUSSubSelection1",
                                     "TKR/TBUSBoard0", "TKR/TBUSBoard1", "TKR/TBUSBoard2", "TKR/TBUSBoard3"));
  }
}

}  // namespace
}  // namespace nKTVIBR100
