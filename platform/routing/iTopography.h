#pragma once

#include "platform/broker/externalization.h"
#include "platform/routing/iRoutableResource.h"

// The constant tables that describe the routes of a kind of device. A vertex is a terminal; vertex 0 is a placeholder.

namespace nKTWEG210 {

constexpr u32 kRoutableCount = 4;
constexpr u32 kTerminalSetCount = 32;
constexpr u32 kAllTerminalSets = 0xFFFFFFFF;
constexpr const char* kUnassignedTerminalSet = "WEGThisIsNotATerminalSet";
constexpr i32 kNoLine = -1;
constexpr i32 kNoVertex = -1;

enum class tCategory : u32 { kGeneral = 0, kAI = 1, kAO = 2, kCounter0 = 3, kCounter1 = 4, kBusLine = 17 };

enum class tTag : u32 {
  kTrigger = 0x74726967,   // 'trig'
  kStarBus = 0x74707873,   // 'tpxs'
  kPXIBus = 0x74707869,    // 'tpxi'
  kBoardBus = 0x74746273,  // 'ttbs'
  kUnknown = 0x756B776E,   // 'ukwn'
  kPlaceholder = 0xFFFFFFFF,
};

struct tAlias {
  const char* name;
  u32 vertex;
};

struct tVertex {
  u32 flags;
  tCategory category;
  const char* name;
  tTag kind;
  tTag family;
  i32 line;
  u32 terminalSets;
};

struct tEdge {
  u16 otherVertex;
  u16 cost;
  u16 muxRecord;
};

struct tEdgeList {
  const tEdge* edges;
  u32 count;
};

struct tMuxSource {
  u32 vertex;
  u32 variant;  // tells two ways of passing one source apart, such as its polarities
};

struct tMuxRecord {
  u32 index;
  u32 routable;
  u32 destination;
  u32 isDisconnectable;
  const tMuxRecord* disconnectOwner;  // this record, or the other that drives the destination
  u32 sourceCount;
  const tMuxSource* sources;
  u32 reserved;
};

struct tBusLine {
  u32 vertex;
  u32 line;
};

struct tBusLineGroup {
  const char* name;
  const tBusLine* members;
  u32 memberCount;
};

struct tTopographyDescriptor {
  const tAlias* aliases;  // sorted without regard to case; each vertex's own name is among them
  const tVertex* vertices;
  u32 aliasCount;
  const tEdgeList* outgoingEdges;  // by vertex
  u32 vertexCount;
  const tEdgeList* incomingEdges;
  const tMuxRecord* muxRecords;
  const u32* firstMuxRecords;  // by routable
  u32 busLineGroupCount;
  const tBusLineGroup* busLineGroups;
  u32 muxRecordCount;
  u32 reserved;
  const char* const* terminalSetNames;  // by mask bit
};

struct tConfigurationOption {
  const tRouteAttribute* attributes;
  u32 attributeCount;
  i32 source;  // kNoVertex in a disconnect option
  u32 variant;
};

// How to program one mux record. A routable's nodes are in the order of its records, the options in that of the
// sources.
struct tComponentConfigurationNode {
  u32 destination;
  const tConfigurationOption* disconnectOption;  // may be null
  u32 isShared;                                  // another record drives the destination as well
  u32 sourceOptionCount;
  const tConfigurationOption* sourceOptions;
  u32 reserved;
};

// The order of an alias table.
PLATFORM_API bool isNameBefore(std::string_view left, std::string_view right);

class PLATFORM_API iTopography
    : public nKTKLM100::tBrokerClass<iTopography, nKTKLM100::iCloneable, nKTKLM100::iExternalizable> {
 public:
  // The tables outlive the object.
  virtual const tTopographyDescriptor* getDescriptor(tStatus2& status) const = 0;
};

}  // namespace nKTWEG210
