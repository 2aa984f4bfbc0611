#pragma once

#include <deque>
#include <map>

#include "topography/tDescription.h"

namespace nKTVIBR100::nTopography {

// The routing library's tables for one description. They point into this object, which never changes once built.
class tTables {
 public:
  explicit tTables(tDescription description);
  tTables(const tTables&) = delete;
  tTables& operator=(const tTables&) = delete;

  const nKTWEG210::tTopographyDescriptor& getDescriptor() const { return _descriptor; }
  std::span<const nKTWEG210::tComponentConfigurationNode> getNodes(u32 routable) const;
  // 0 for a name that is none of this topography's sets. Case matters.
  u32 getTerminalSetBit(std::string_view name) const;

 private:
  struct tEdgeTable {
    std::vector<std::vector<nKTWEG210::tEdge>> byVertex;
    std::vector<nKTWEG210::tEdgeList> headers;
  };

  void deriveVertices();
  void deriveAliases();
  void deriveBusLineGroups();
  void deriveMultiplexer(u32 routable, const tMultiplexer& multiplexer);
  void linkSharedDestinations();
  u32 vertexOf(std::string_view name) const;

  const tDescription _description;
  std::map<std::string_view, u32, decltype(&nKTWEG210::isNameBefore)> _vertexByName{nKTWEG210::isNameBefore};

  std::vector<const char*> _terminalSetNames;
  std::vector<nKTWEG210::tVertex> _vertices;
  std::vector<nKTWEG210::tAlias> _aliases;
  std::vector<nKTWEG210::tBusLineGroup> _groups;
  std::vector<nKTWEG210::tMuxRecord> _records;
  std::vector<nKTWEG210::tComponentConfigurationNode> _nodes;
  std::array<u32, nKTWEG210::kRoutableCount> _firstRecords{};
  tEdgeTable _outgoing;
  tEdgeTable _incoming;
  // What the rows above point to; a deque's elements stay where they are.
  std::deque<std::vector<nKTWEG210::tBusLine>> _groupMembers;
  std::deque<std::vector<nKTWEG210::tMuxSource>> _sources;
  std::deque<std::vector<nKTWEG210::tConfigurationOption>> _options;

  nKTWEG210::tTopographyDescriptor _descriptor{};
};

}  // namespace nKTVIBR100::nTopography
