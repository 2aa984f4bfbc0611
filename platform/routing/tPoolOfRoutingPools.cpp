/*
 * Keeps one routing node per device in a map of the whole process and passes each request on to
 * the right node. A node enters through addDevice, which has it load and check its topography
 * first, and leaves through removeDevice, which hands ownership back. The requests in between go
 * through withNode, which finds the node and runs the operation under the one mutex.
 */
#include "platform/routing/tPoolOfRoutingPools.h"

#include <map>
#include <mutex>

namespace nKTWEG210 {
namespace {

constexpr nKTZEK100::tOrigin kOrigin{"routing", "tPoolOfRoutingPools"};

// Guards the nodes' contents as well as the map, because the nodes have no lock of their own.
std::mutex poolMutex;
std::map<tGUID, std::unique_ptr<tRoutingDeviceNode>> nodes;

// The lock is held until the operation returns, so the node cannot be removed while it is in use.
// The mutex is not recursive: an operation that came back into the pool would deadlock.
template <class Operation>
void withNode(const tGUID& device, tStatus2& status, Operation operation) {
  if (status.isFatal()) return;
  const std::lock_guard lock(poolMutex);
  const auto found = nodes.find(device);
  if (found == nodes.end()) return kOrigin.raise(status, kErrorDeviceNotFound);
  operation(*found->second);
}

}  // namespace

void tPoolOfRoutingPools::addDevice(const tGUID& device, std::unique_ptr<tRoutingDeviceNode> node, tStatus2& status) {
  if (status.isFatal()) return;
  if (!node) return kOrigin.raise(status, kErrorBadArgument);
  // Done before the lock is taken: the node still belongs to this call alone, and other devices
  // need not wait for the loading.
  node->loadTopography(status);
  if (status.isFatal()) return;
  const std::lock_guard lock(poolMutex);
  // For a device already present, try_emplace leaves the first node in place and does not move
  // from the new one, which dies with the parameter.
  if (!nodes.try_emplace(device, std::move(node)).second) kOrigin.raise(status, kErrorDeviceAlreadyAdded);
}

std::unique_ptr<tRoutingDeviceNode> tPoolOfRoutingPools::removeDevice(const tGUID& device, tStatus2& status) {
  if (status.isFatal()) return nullptr;
  const std::lock_guard lock(poolMutex);
  // An unknown device gives an empty handle. The reservations live in the node, so they leave the
  // pool with it.
  const auto entry = nodes.extract(device);
  return entry ? std::move(entry.mapped()) : nullptr;
}

void tPoolOfRoutingPools::reserveTerminal(const tGUID& device, std::string_view terminal, tStatus2& status) {
  withNode(device, status, [&](tRoutingDeviceNode& node) { node.reserveTerminal(terminal, status); });
}

void tPoolOfRoutingPools::reserveAll(const tGUID& device, tStatus2& status) {
  withNode(device, status, [&](tRoutingDeviceNode& node) { node.reserveAll(status); });
}

void tPoolOfRoutingPools::releaseAll(const tGUID& device, tStatus2& status) {
  withNode(device, status, [](tRoutingDeviceNode& node) { node.releaseAll(); });
}

void tPoolOfRoutingPools::connect(const tGUID& device, std::string_view source, std::string_view destination,
                                  u32 variant, tStatus2& status) {
  withNode(device, status, [&](tRoutingDeviceNode& node) { node.program(source, destination, variant, true, status); });
}

void tPoolOfRoutingPools::disconnect(const tGUID& device, std::string_view source, std::string_view destination,
                                     tStatus2& status) {
  // Variant 0 serves to find the source's entry; what gets programmed is the disconnect option of
  // the multiplexer.
  withNode(device, status, [&](tRoutingDeviceNode& node) { node.program(source, destination, 0, false, status); });
}

}  // namespace nKTWEG210
