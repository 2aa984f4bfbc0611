/*
 * Puts the registration functions of three device families behind the iRoutableRegistrar
 * interface. One template does the work and takes a family's two registration functions as
 * parameters, so a family adds only its names. Reserving, releasing and unregistering pass
 * straight through, while both ways of registering first check the list of routables. The classes
 * are registered at the end so that a driver can create one by class name.
 */
#include <algorithm>

#include "core/iRoutableRegistrar.h"
#include "core/tModuleStatic.h"
#include "topography/registration.h"

namespace nKTVIBR100 {
namespace {

constexpr tOrigin kOrigin{kComponentName, "routableRegistrarAdaptors"};

// The adaptors differ only in the topography that they register.
template <class Self, auto registerAllSets, auto registerNamedSets>
class tRoutableRegistrarAdaptor : public tBrokerClass<Self, iRoutableRegistrar> {
 public:
  using tRoutables = iRoutableRegistrar::tRoutables;

  // The namespace must be spelled out: without it the name would find this method, which hides the
  // free function.
  void reserveAllRoutes(const tGUID& guid, tStatus2& status) override { nKTVIBR100::reserveAllRoutes(guid, status); }
  void releaseAllRoutes(const tGUID& guid, tStatus2& status) override { nKTVIBR100::releaseAllRoutes(guid, status); }

  void registerDevice(const tGUID& guid, iDevice& device, const tRoutables& routables,
                      const char* const* terminalSetNames, tStatus2& status) override {
    if (!isComplete(routables, status)) return;
    // The routables are passed on by position, so their order in the caller's list matters. The
    // free function also takes the device before the GUID, the reverse of this method.
    registerNamedSets(device, guid, *routables[0], *routables[1], *routables[2], *routables[3], terminalSetNames,
                      status);
  }

  void registerDeviceAllTerminalSets(const tGUID& guid, iDevice& device, const tRoutables& routables,
                                     tStatus2& status) override {
    if (!isComplete(routables, status)) return;
    registerAllSets(device, guid, *routables[0], *routables[1], *routables[2], *routables[3], status);
  }

  void unregisterDevice(const tGUID& guid, tStatus2& status) override { unregisterRoutingDevice(guid, status); }

 private:
  // Runs before the list is indexed: entries 0 to 3 may be read and dereferenced only once the
  // size is right and no entry is null. The answer comes from the status, so an error that the
  // caller brought along also stops the registration.
  static bool isComplete(const tRoutables& routables, tStatus2& status) {
    // A device registered without some of its routables would route nothing through them, so say so.
    if (routables.size() != nKTWEG210::kRoutableCount) {
      kOrigin.raise(status, kErrorBadParameter);
    } else if (std::count(routables.begin(), routables.end(), nullptr) != 0) {
      // A driver whose hardware was not created has nulls here.
      kOrigin.raise(status, kErrorNullPointer);
    }
    return status.isNotFatal();
  }
};

// The function for all terminal sets comes first, the one that takes names second. They differ in
// their number of parameters, so swapping them does not compile.
struct tPCIQenARoutableRegistrarAdaptor final
    : tRoutableRegistrarAdaptor<tPCIQenARoutableRegistrarAdaptor, registerPCIQenADevice,
                                registerPCIQenADeviceWithTerminalSets> {
  static constexpr const char* kClassName = "nKTVIBR100::tPCIQenARoutableRegistrarAdaptor";
};

struct tPXIQenARoutableRegistrarAdaptor final
    : tRoutableRegistrarAdaptor<tPXIQenARoutableRegistrarAdaptor, registerPXIQenADevice,
                                registerPXIQenADeviceWithTerminalSets> {
  static constexpr const char* kClassName = "nKTVIBR100::tPXIQenARoutableRegistrarAdaptor";
};

struct tPXILarxRoutableRegistrarAdaptor final
    : tRoutableRegistrarAdaptor<tPXILarxRoutableRegistrarAdaptor, registerPXILarxDevice,
                                registerPXILarxDeviceWithTerminalSets> {
  static constexpr const char* kClassName = "nKTVIBR100::tPXILarxRoutableRegistrarAdaptor";
};

tRegistered<tPCIQenARoutableRegistrarAdaptor, tPXIQenARoutableRegistrarAdaptor, tPXILarxRoutableRegistrarAdaptor>
    registrations;

}  // namespace
}  // namespace nKTVIBR100
