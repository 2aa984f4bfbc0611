#pragma once

#include <string>

#include "platform/broker/tObject.h"

namespace nKTYORPCServer100 {

// What a driver client tells a remote caller about its driver. Each operation also answers what it stores in `out`.
class PLATFORM_API iNetworkVersion : public nKTKLM100::tBrokerClass<iNetworkVersion> {
 public:
  virtual u32 getCurrentVersion(u32* out) const = 0;
  virtual u32 getOldestCompatibleVersion(u32* out) const = 0;
  virtual std::string& getDriverName(std::string& out) const = 0;
};

}  // namespace nKTYORPCServer100
