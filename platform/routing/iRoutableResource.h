#pragma once

#include <span>

#include "platform/diagnostics/tStatus2.h"
#include "platform/os/memory.h"

namespace nKTWEG210 {

using nKTZEK100::tStatus2;

// A route attribute identifier names a handler (usually a register) and a field of it; field 0 is all of it.
constexpr u32 kRouteFieldShift = 27;
constexpr u32 makeRouteIdentifier(u32 handler, u32 field) { return field << kRouteFieldShift | handler; }
constexpr u32 routeHandlerOf(u32 identifier) { return identifier & ((1U << kRouteFieldShift) - 1); }
constexpr u32 routeFieldOf(u32 identifier) { return identifier >> kRouteFieldShift; }

struct tRouteAttribute {
  u32 identifier;
  u32 value;

  bool operator==(const tRouteAttribute&) const = default;
};

// What programs a device's multiplexers. It is given the attributes of a route and then a commit, on an ordinary
// thread, and may act on either.
class PLATFORM_API iRoutableResource : public tHeapObject {
 public:
  virtual ~iRoutableResource() = default;
  virtual void setAttribute(u32 identifier, u32 value, tStatus2& status) = 0;
  // Every attribute in turn, whatever the earlier ones stored.
  virtual void setAttributes(std::span<const tRouteAttribute> attributes, tStatus2& status) {
    for (const tRouteAttribute& attribute : attributes) setAttribute(attribute.identifier, attribute.value, status);
  }
  virtual void commit(tStatus2& status) = 0;
};

}  // namespace nKTWEG210
