#pragma once

#include "platform/os/iDeviceTree.h"
#include "topography/topographies.h"

// Hands a device to the routing library. The routables are those of nTopography::tRoutable, in that order; they and the
// device are borrowed until unregisterRoutingDevice. A registration that fails leaves nothing behind.

namespace nKTVIBR100 {

using nKTWEG210::iRoutableResource;

void reserveAllRoutes(const tGUID& guid, tStatus2& status);
void releaseAllRoutes(const tGUID& guid, tStatus2& status);
void unregisterRoutingDevice(const tGUID& guid, tStatus2& status);

// The list ends with a null. Names of sets that the topography lacks add nothing.
u32 terminalSetMask(const nTopography::tTables& tables, const char* const* names);
void registerTopography(const char* className, const nTopography::tTables& tables, iDevice& device, const tGUID& guid,
                        const std::array<iRoutableResource*, nKTWEG210::kRoutableCount>& routables, u32 mask,
                        tStatus2& status);

template <class Topography>
struct tRegistrationOf {
  static u32 mask(const char* const* names) { return terminalSetMask(Topography::getTables(), names); }

  static void withMask(iDevice& device, const tGUID& guid, iRoutableResource& r0, iRoutableResource& r1,
                       iRoutableResource& r2, iRoutableResource& r3, u32 sets, tStatus2& status) {
    registerTopography(Topography::kClassName, Topography::getTables(), device, guid, {&r0, &r1, &r2, &r3}, sets,
                       status);
  }

  static void withAllSets(iDevice& device, const tGUID& guid, iRoutableResource& r0, iRoutableResource& r1,
                          iRoutableResource& r2, iRoutableResource& r3, tStatus2& status) {
    withMask(device, guid, r0, r1, r2, r3, nKTWEG210::kAllTerminalSets, status);
  }

  static void withNamedSets(iDevice& device, const tGUID& guid, iRoutableResource& r0, iRoutableResource& r1,
                            iRoutableResource& r2, iRoutableResource& r3, const char* const* names, tStatus2& status) {
    withMask(device, guid, r0, r1, r2, r3, mask(names), status);
  }
};

constexpr auto registerPCIQenADevice = &tRegistrationOf<nPCIQenA::tTopography>::withAllSets;
constexpr auto registerPCIQenADeviceWithTerminalSets = &tRegistrationOf<nPCIQenA::tTopography>::withNamedSets;
constexpr auto registerPCIQenATopography = &tRegistrationOf<nPCIQenA::tTopography>::withMask;
constexpr auto terminalSetMaskPCIQenA = &tRegistrationOf<nPCIQenA::tTopography>::mask;

constexpr auto registerPXIQenADevice = &tRegistrationOf<nPXIQenA::tTopography>::withAllSets;
constexpr auto registerPXIQenADeviceWithTerminalSets = &tRegistrationOf<nPXIQenA::tTopography>::withNamedSets;
constexpr auto registerPXIQenATopography = &tRegistrationOf<nPXIQenA::tTopography>::withMask;
constexpr auto terminalSetMaskPXIQenA = &tRegistrationOf<nPXIQenA::tTopography>::mask;

constexpr auto registerPXILarxDevice = &tRegistrationOf<nPXILarx::tTopography>::withAllSets;
constexpr auto registerPXILarxDeviceWithTerminalSets = &tRegistrationOf<nPXILarx::tTopography>::withNamedSets;
constexpr auto registerPXILarxTopography = &tRegistrationOf<nPXILarx::tTopography>::withMask;
constexpr auto terminalSetMaskPXILarx = &tRegistrationOf<nPXILarx::tTopography>::mask;

}  // namespace nKTVIBR100
