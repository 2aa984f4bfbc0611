#pragma once

#include <array>
#include <set>

#include "platform/os/tSSVersion.h"
#include "platform/routing/iTopography.h"

class iDevice;

namespace nKTWEG210 {

constexpr i32 kErrorTablesDisagree = -89201;
constexpr i32 kErrorDeviceAlreadyAdded = -89202;
constexpr i32 kErrorNoSuchTerminal = -89203;
constexpr i32 kErrorNoSuchRoute = -89204;
constexpr i32 kErrorRouteReserved = -89205;

// One device as the routing library knows it. A driver fills it in and gives it to tPoolOfRoutingPools. It borrows the
// device, the routables and their tables.
class PLATFORM_API tRoutingDeviceNode : public tHeapObject {
 public:
  explicit tRoutingDeviceNode(tStatus2& /*status*/) {}

  void setGeneratorVersion(tSSVersion version, tStatus2& status);
  void setTopographyClassName(const char* className, tStatus2& status);
  void setDIMDevice(iDevice& device, tStatus2& status);
  void setVerticesCount(u32 count, tStatus2& status);
  // Terminals that belong to none of these sets do not exist on the device.
  void setTerminalSetsMask(u32 mask, tStatus2& status);
  void addRoutable(u32 index, iRoutableResource& routable, const tComponentConfigurationNode* nodes, u32 nodeCount,
                   tStatus2& status);

  tSSVersion getGeneratorVersion() const { return _generatorVersion; }
  const std::string& getTopographyClassName() const { return _topographyClassName; }
  iDevice* getDIMDevice() const { return _device; }
  u32 getTerminalSetsMask() const { return _terminalSets; }

 private:
  friend class tPoolOfRoutingPools;

  struct tRoutable {
    iRoutableResource* resource = nullptr;
    std::span<const tComponentConfigurationNode> nodes;
  };

  void loadTopography(tStatus2& status);
  u32 findTerminal(std::string_view name, tStatus2& status) const;
  void reserveTerminal(std::string_view name, tStatus2& status);
  void reserveAll(tStatus2& status);
  void releaseAll() { _areAllReserved = false; }
  void program(std::string_view source, std::string_view destination, u32 variant, bool connect, tStatus2& status);

  tSSVersion _generatorVersion;
  std::string _topographyClassName;
  iDevice* _device = nullptr;
  u32 _vertexCount = 0;
  u32 _terminalSets = kAllTerminalSets;
  std::array<tRoutable, kRoutableCount> _routables;

  const tTopographyDescriptor* _topography = nullptr;
  std::set<u32> _reservedTerminals;
  bool _areAllReserved = false;
};

}  // namespace nKTWEG210
