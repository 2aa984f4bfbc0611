#pragma once

#include "platform/broker/tGUID.h"
#include "platform/routing/tRoutingDeviceNode.h"

namespace nKTWEG210 {

using nKTKLM100::tGUID;

// The routes of all devices of the process. Any ordinary thread may call it, but not a routable: those run under its
// lock. Terminal names ignore case. A device that was not added gives kErrorDeviceNotFound.
class PLATFORM_API tPoolOfRoutingPools {
 public:
  // A node that is refused is destroyed.
  static void addDevice(const tGUID& device, std::unique_ptr<tRoutingDeviceNode> node, tStatus2& status);
  // Ends the device's reservations too. Null, and no error, for a device that was not added.
  static std::unique_ptr<tRoutingDeviceNode> removeDevice(const tGUID& device, tStatus2& status);

  // Keeps every route from driving the terminal; it can still be a source.
  static void reserveTerminal(const tGUID& device, std::string_view terminal, tStatus2& status);
  // Refused until the next releaseAll, as is every change of a route. Reserved terminals do not stand in its way.
  static void reserveAll(const tGUID& device, tStatus2& status);
  static void releaseAll(const tGUID& device, tStatus2& status);

  // Programs the one multiplexer that leads from the source to the destination; there is no search for longer routes.
  static void connect(const tGUID& device, std::string_view source, std::string_view destination, u32 variant,
                      tStatus2& status);
  // A multiplexer that cannot be disconnected stays as it is.
  static void disconnect(const tGUID& device, std::string_view source, std::string_view destination, tStatus2& status);
};

}  // namespace nKTWEG210
