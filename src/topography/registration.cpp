#include "topography/registration.h"

#include "core/tModuleStatic.h"
#include "platform/routing/tPoolOfRoutingPools.h"

namespace nKTVIBR100 {

using nKTWEG210::tPoolOfRoutingPools;

// The version of the table format.
constexpr tSSVersion kGeneratorVersion{0x0100400B};

static tRegistered<nPCIQenA::tTopography, nPXIQenA::tTopography, nPXI_QenA_FPGA::tTopography, nPXILarx::tTopography,
                   nPXI_Larx_FPGA::tTopography>
    registrations;

void reserveAllRoutes(const tGUID& guid, tStatus2& status) { tPoolOfRoutingPools::reserveAll(guid, status); }

void releaseAllRoutes(const tGUID& guid, tStatus2& status) { tPoolOfRoutingPools::releaseAll(guid, status); }

void unregisterRoutingDevice(const tGUID& guid, tStatus2& status) { tPoolOfRoutingPools::removeDevice(guid, status); }

u32 terminalSetMask(const nTopography::tTables& tables, const char* const* names) {
  u32 mask = 0;
  for (; names != nullptr && *names != nullptr; ++names) mask |= tables.getTerminalSetBit(*names);
  return mask;
}

void registerTopography(const char* className, const nTopography::tTables& tables, iDevice& device, const tGUID& guid,
                        const std::array<iRoutableResource*, nKTWEG210::kRoutableCount>& routables, u32 mask,
                        tStatus2& status) {
  if (status.isFatal()) return;
  // Only to see that the device answers.
  i32 code = 0;
  device.getAttribute(iDevice::kAttributeSlot, &code);
  if (isFatal(code)) return status.setCode(code);

  auto node = make<nKTWEG210::tRoutingDeviceNode>(&status.code(), status);
  if (!node) return;
  node->setGeneratorVersion(kGeneratorVersion, status);
  node->setTopographyClassName(className, status);
  node->setDIMDevice(device, status);
  node->setVerticesCount(tables.getDescriptor().vertexCount, status);
  node->setTerminalSetsMask(mask, status);
  for (u32 index = 0; index < routables.size(); ++index) {
    const auto nodes = tables.getNodes(index);
    node->addRoutable(index, *routables[index], nodes.data(), static_cast<u32>(nodes.size()), status);
  }
  tPoolOfRoutingPools::addDevice(guid, std::move(node), status);
}

}  // namespace nKTVIBR100
