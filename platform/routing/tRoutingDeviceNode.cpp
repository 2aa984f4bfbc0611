/*
 * Checks a driver's configuration tables against the topography of the device and turns a pair of
 * terminal names into the settings of one multiplexer. The setters and addRoutable come first,
 * then loadTopography, which must succeed before a terminal is looked up, because findTerminal
 * reads the descriptor without testing it. Reservations are plain members that program consults
 * before it touches a routable. Nothing here locks, so the caller must keep calls on one node
 * apart.
 */
#include "platform/routing/tRoutingDeviceNode.h"

#include <algorithm>

namespace nKTWEG210 {

constexpr nKTZEK100::tOrigin kOrigin{"routing", "tRoutingDeviceNode"};

// Like the other setters, does nothing once the status is fatal, so a driver can call them in a
// row and test the status at the end.
void tRoutingDeviceNode::setGeneratorVersion(tSSVersion version, tStatus2& status) {
  if (status.isNotFatal()) _generatorVersion = version;
}

void tRoutingDeviceNode::setTopographyClassName(const char* className, tStatus2& status) {
  if (status.isNotFatal()) _topographyClassName = className;
}

void tRoutingDeviceNode::setDIMDevice(iDevice& device, tStatus2& status) {
  if (status.isNotFatal()) _device = &device;
}

void tRoutingDeviceNode::setVerticesCount(u32 count, tStatus2& status) {
  if (status.isNotFatal()) _vertexCount = count;
}

void tRoutingDeviceNode::setTerminalSetsMask(u32 mask, tStatus2& status) {
  if (status.isNotFatal()) _terminalSets = mask;
}

void tRoutingDeviceNode::addRoutable(u32 index, iRoutableResource& routable, const tComponentConfigurationNode* nodes,
                                     u32 nodeCount, tStatus2& status) {
  if (status.isFatal()) return;
  if (index >= kRoutableCount) return kOrigin.raise(status, kErrorIndexNotSupported);
  // A second call with the same index replaces the first. An index left out keeps an empty node
  // list.
  _routables[index] = {&routable, {nodes, nodeCount}};
}

void tRoutingDeviceNode::loadTopography(tStatus2& status) {
  const auto topographyClass = nKTKLM100::tClass::forName(_topographyClassName, status.code());
  const auto topography = nKTKLM100::newInstanceAs<iTopography>(topographyClass, status.code());
  // The descriptor is kept, not the object that gave it.
  if (topography) _topography = topography->getDescriptor(status);
  if (status.isFatal()) return;

  // A record's place among those of its routable must be the place of its node. If a routable's
  // first record is 5, record 7 belongs to node 2, and both must name the same destination. An
  // index below the first wraps to a huge position and fails the size test.
  const auto hasItsNode = [&](const tMuxRecord& record) {
    const auto& nodes = _routables[record.routable].nodes;
    const u32 position = record.index - _topography->firstMuxRecords[record.routable];
    return position < nodes.size() && nodes[position].destination == record.destination;
  };
  // Vertex numbers mean the same in both sets of tables only if these agree. A record whose
  // routable was not added fails too, as its node list is empty.
  if (_vertexCount != _topography->vertexCount ||
      !std::all_of(_topography->muxRecords, _topography->muxRecords + _topography->muxRecordCount, hasItsNode)) {
    kOrigin.raise(status, kErrorTablesDisagree);
  }
}

// A binary search, which relies on the aliases being sorted by isNameBefore. On failure it answers
// the placeholder vertex 0, so callers must test the status before they use the result.
u32 tRoutingDeviceNode::findTerminal(std::string_view name, tStatus2& status) const {
  const std::span aliases(_topography->aliases, _topography->aliasCount);
  const auto alias = std::partition_point(aliases.begin(), aliases.end(),
                                          [&](const tAlias& each) { return isNameBefore(each.name, name); });
  // The search stops at the first alias that is not before the name; if the name is not before
  // that alias either, they are equal but for case.
  if (alias != aliases.end() && !isNameBefore(name, alias->name)) {
    const u32 sets = _topography->vertices[alias->vertex].terminalSets;
    // A terminal in sets 0x4 does not exist on a device with mask 0x3. One marked with all sets
    // exists even if the mask is 0.
    if (sets == kAllTerminalSets || (sets & _terminalSets) != 0) return alias->vertex;
  }
  kOrigin.raise(status, kErrorNoSuchTerminal);
  return 0;
}

void tRoutingDeviceNode::reserveTerminal(std::string_view name, tStatus2& status) {
  const u32 vertex = findTerminal(name, status);
  if (status.isFatal()) return;
  // While everything is reserved the insertion is not even tried, so a refused request leaves no
  // trace. A terminal already in the set is refused as well.
  if (_areAllReserved || !_reservedTerminals.insert(vertex).second) kOrigin.raise(status, kErrorRouteReserved);
}

void tRoutingDeviceNode::reserveAll(tStatus2& status) {
  // The flag stays set after a refusal, so the first reservation still holds.
  if (std::exchange(_areAllReserved, true)) kOrigin.raise(status, kErrorRouteReserved);
}

void tRoutingDeviceNode::program(std::string_view source, std::string_view destination, u32 variant, bool connect,
                                 tStatus2& status) {
  const u32 from = findTerminal(source, status);
  const u32 to = findTerminal(destination, status);
  if (status.isFatal()) return;
  // Just the destination is looked up: a reserved terminal may still feed others.
  if (_areAllReserved || _reservedTerminals.contains(to)) return kOrigin.raise(status, kErrorRouteReserved);

  for (const tRoutable& routable : _routables) {
    for (const tComponentConfigurationNode& node : routable.nodes) {
      // Several nodes may drive one destination, so the search goes on until one of them also has
      // the source and variant.
      if (node.destination != to) continue;
      for (const tConfigurationOption& option : std::span(node.sourceOptions, node.sourceOptionCount)) {
        if (option.source != static_cast<i32>(from) || option.variant != variant) continue;
        // When disconnecting, the matching option merely proves that the route exists. A null
        // disconnect option means there is nothing to program, and the call ends without an error.
        if (const tConfigurationOption* chosen = connect ? &option : node.disconnectOption) {
          // The attributes must come before the commit. The commit follows even if an attribute
          // stored an error, and the routable gets that status.
          routable.resource->setAttributes({chosen->attributes, chosen->attributeCount}, status);
          routable.resource->commit(status);
        }
        return;
      }
    }
  }
  // Reached when no single multiplexer joins the two terminals in this variant, though both exist.
  kOrigin.raise(status, kErrorNoSuchRoute);
}

}  // namespace nKTWEG210
