#include "topography/tTables.h"

#include <set>

namespace nKTVIBR100::nTopography {

using namespace nKTWEG210;

static u32 countOf(const auto& list) { return static_cast<u32>(list.size()); }

tTables::tTables(tDescription description) : _description(std::move(description)) {
  for (const char* name : _description.terminalSets) {
    _terminalSetNames.push_back(name != nullptr ? name : kUnassignedTerminalSet);
  }
  deriveVertices();
  deriveAliases();
  deriveBusLineGroups();

  _outgoing.byVertex.resize(_vertices.size());
  _incoming.byVertex.resize(_vertices.size());
  for (u32 routable = 0; routable < kRoutableCount; ++routable) {
    const auto& multiplexers = _description.multiplexers[routable];
    if (!multiplexers.empty()) _firstRecords[routable] = countOf(_records);
    for (const tMultiplexer& multiplexer : multiplexers) deriveMultiplexer(routable, multiplexer);
  }
  linkSharedDestinations();
  for (tEdgeTable* table : {&_outgoing, &_incoming}) {
    for (const auto& edges : table->byVertex) table->headers.push_back({edges.data(), countOf(edges)});
  }

  _descriptor = {.aliases = _aliases.data(),
                 .vertices = _vertices.data(),
                 .aliasCount = countOf(_aliases),
                 .outgoingEdges = _outgoing.headers.data(),
                 .vertexCount = countOf(_vertices),
                 .incomingEdges = _incoming.headers.data(),
                 .muxRecords = _records.data(),
                 .firstMuxRecords = _firstRecords.data(),
                 .busLineGroupCount = countOf(_groups),
                 .busLineGroups = _groups.data(),
                 .muxRecordCount = countOf(_records),
                 .reserved = 0,
                 .terminalSetNames = _terminalSetNames.data()};
}

std::span<const tComponentConfigurationNode> tTables::getNodes(u32 routable) const {
  return std::span(_nodes).subspan(_firstRecords[routable], _description.multiplexers[routable].size());
}

u32 tTables::getTerminalSetBit(std::string_view name) const {
  for (u32 bit = 0; bit < kTerminalSetCount; ++bit) {
    const char* set = _description.terminalSets[bit];
    if (set != nullptr && name == set) return 1U << bit;
  }
  return 0;
}

void tTables::deriveVertices() {
  _vertices.push_back(
      {kInternal, tCategory::kGeneral, nullptr, tTag::kPlaceholder, tTag::kPlaceholder, kNoLine, kAllTerminalSets});
  for (const auto& [name, traits] : _description.terminals) {
    u32 sets = traits.sets.empty() ? kAllTerminalSets : 0;
    for (const std::string& set : traits.sets) sets |= getTerminalSetBit(set);
    const tTag kind = traits.bus == tTag::kUnknown ? tTag::kUnknown : tTag::kTrigger;
    _vertexByName.emplace(name, countOf(_vertices));
    _vertices.push_back({traits.flags, traits.category, name.c_str(), kind, traits.bus, traits.line, sets});
  }
}

void tTables::deriveAliases() {
  for (const auto& [name, target] : _description.aliases) _vertexByName.emplace(name, vertexOf(target));
  for (const auto& [name, vertex] : _vertexByName) _aliases.push_back({name.data(), vertex});
}

void tTables::deriveBusLineGroups() {
  constexpr std::pair<const char*, tTag> kBuses[] = {
      {"WEGSTARx", tTag::kStarBus}, {"TriggerX", tTag::kPXIBus}, {"TriggerX", tTag::kBoardBus}};
  for (const auto& [name, bus] : kBuses) {
    auto& members = _groupMembers.emplace_back();
    for (u32 vertex = 0; vertex < _vertices.size(); ++vertex) {
      if (_vertices[vertex].family == bus) members.push_back({vertex, static_cast<u32>(_vertices[vertex].line)});
    }
    if (!members.empty()) _groups.push_back({name, members.data(), countOf(members)});
  }
}

void tTables::deriveMultiplexer(u32 routable, const tMultiplexer& multiplexer) {
  const u32 index = countOf(_records);
  const u32 destination = vertexOf(multiplexer.destination);
  const auto edgeWith = [&](u32 other) {
    return tEdge{static_cast<u16>(other), multiplexer.cost, static_cast<u16>(index)};
  };

  auto& sources = _sources.emplace_back();
  auto& options = _options.emplace_back();
  std::set<u32> seen;
  for (const auto& [name, attributes, variant] : multiplexer.sources) {
    const u32 source = vertexOf(name);
    sources.push_back({source, variant});
    options.push_back({attributes.data(), countOf(attributes), static_cast<i32>(source), variant});
    // The variants of a source share one edge.
    if (!seen.insert(source).second) continue;
    _outgoing.byVertex[source].push_back(edgeWith(destination));
    _incoming.byVertex[destination].push_back(edgeWith(source));
  }

  const tConfigurationOption* disconnect = nullptr;
  if (!multiplexer.disconnect.empty()) {
    options.push_back({multiplexer.disconnect.data(), countOf(multiplexer.disconnect), kNoVertex, 0});
    disconnect = &options.back();
  }
  _records.push_back(
      {index, routable, destination, disconnect != nullptr, nullptr, countOf(sources), sources.data(), 0});
  _nodes.push_back({destination, disconnect, false, countOf(sources), options.data(), 0});
}

// Where two multiplexers drive one line, it is free only once the other has let go too.
void tTables::linkSharedDestinations() {
  for (tMuxRecord& record : _records) {
    const tMuxRecord* owner = &record;
    for (const tEdge& edge : _incoming.byVertex[record.destination]) {
      if (edge.muxRecord != record.index) owner = &_records[edge.muxRecord];
    }
    if (record.isDisconnectable) record.disconnectOwner = owner;
    _nodes[record.index].isShared = owner != &record;
  }
}

// A misspelt name lands on the placeholder, which the tests require to be unused.
u32 tTables::vertexOf(std::string_view name) const {
  const auto found = _vertexByName.find(name);
  return found != _vertexByName.end() ? found->second : 0;
}

}  // namespace nKTVIBR100::nTopography
