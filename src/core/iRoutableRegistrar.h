#pragma once

#include <vector>

#include "core/common.h"
#include "platform/routing/iRoutableResource.h"

class iDevice;

namespace nKTVIBR100 {

// Makes a device's routes known to the routing library. A capability record names the class that suits its model.
class ZIDERAV_API iRoutableRegistrar : public tBrokerClass<iRoutableRegistrar> {
 public:
  static constexpr const char* kClassName = "nKTVIBR100::iRoutableRegistrar";

  // Those of the register map, the timing controller, the AI controller and the AO side, in that order. They are
  // borrowed until the device is unregistered. A list of another length registers nothing.
  using tRoutables = std::vector<nKTWEG210::iRoutableResource*>;

  virtual void reserveAllRoutes(const tGUID& guid, tStatus2& status) = 0;
  virtual void releaseAllRoutes(const tGUID& guid, tStatus2& status) = 0;
  // The list of names ends with a null.
  virtual void registerDevice(const tGUID& guid, iDevice& device, const tRoutables& routables,
                              const char* const* terminalSetNames, tStatus2& status) = 0;
  virtual void registerDeviceAllTerminalSets(const tGUID& guid, iDevice& device, const tRoutables& routables,
                                             tStatus2& status) = 0;
  virtual void unregisterDevice(const tGUID& guid, tStatus2& status) = 0;
};

}  // namespace nKTVIBR100
