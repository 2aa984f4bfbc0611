#pragma once

#include "calibration/tPrivateRuntime.h"
#include "caps/tCaps.h"
#include "platform/dma/dmaSettings.h"
#include "platform/os/timeServices.h"
#include "settings/tSettingsOf.h"

namespace nKTVIBR100 {

// Waits for a period and an eighth more, in steps of an eighth.
void waitNineEighths(u64 eighth, tTimerTimeUnit unit);

// A task of the calibration's own: a chain of the device's primitives, and the stream and DMA that carry its samples.
// While it is prepared nobody else can have that chain. For one thread at a time.
class tMeasurementRuntime : public tHeapObject {
 public:
  virtual ~tMeasurementRuntime() = default;

  // Builds the runtime and reserves the chain, unless that has been done. When only the reservation fails the runtime
  // stays, and its next use tries again.
  void prepare(tStatus2& status);
  // Does nothing when the status already holds an error; otherwise lets go of everything, whatever fails.
  void unprepare(tStatus2& status);

 protected:
  // A primitive is known by its settings, which carry its id once the runtime is built.
  using tPrimitive = nKTWUL100::tPrimitiveSettings;
  using tPrimitives = std::vector<const tPrimitive*>;

  struct tStream {
    tPrimitive& userMode;
    tPrimitive& kernelMode;
    const char* dispatcherClassName;
    const char* proxyClassName;
  };

  tMeasurementRuntime(const char* file, std::string hostName, const tGUID& device, const nKTVIBCAPS100::tCaps* caps)
      : _origin{kComponentName, file}, _device(device), _caps(caps), _hostName(std::move(hostName)) {}

  // For constructors: the device's primitives in the order in which they join the runtime, and then the stream.
  template <class Settings>
  void enlist(Settings& settings, const char* resourceName,
              nKTWUL100::tEnvironmentID environment = nKTWUL100::kKernelEnvironment) {
    settings.resourceIdentifier = {_device, resourceName, 0};
    _members.push_back({&settings, Settings::kSupervisorClassName, environment});
  }
  void enlistStream(const tStream& stream);

  // Fills in the settings, every time the runtime is built. The ids are known by then.
  virtual void buildRuntimeSpecification(tStatus2& status) = 0;
  // Joins the stream's halves, the DMA and the relay to each other.
  template <class UserMode, class KernelMode>
  void connectStream(UserMode& userMode, KernelMode& kernelMode, const std::string& namePrefix, u32 bytesPerSample,
                     tStatus2& status) {
    userMode.kernelStreamID = _coordinator.kernelStreamID = idOf(kernelMode);
    userMode.name = kernelMode.name = namePrefix + _device.toString();
    userMode.bytesPerSample = _coordinator.bytesPerSample = bytesPerSample;
    connectTransport(idOf(userMode), status);
  }

  static tChannelList withEntry(tChannelList list, u32 channel, u32 value) {
    list[channel] = value;
    return list;
  }
  static u32 idOf(const tPrimitive& primitive);
  // False, with an error in the status, when it held one or there is no runtime.
  bool isPrepared(tStatus2& status) const;

  // Notes the primitive's settings as they are now, for applyChanges.
  void update(const tPrimitive& primitive, bool flag, tStatus2& status);
  // A chain that somebody else holds gives kErrorDeviceBusy.
  void applyChanges(tStatus2& status);
  // The user-mode stream, or its proxy when the device is on another host. Null only with an error.
  nKTWUL100::iPrimitiveSupervisor* findStream(tStatus2& status);

  // Stops at the first error.
  void request(u32 code, const tPrimitives& primitives, tStatus2& status);
  // Reaches every primitive whatever fails; the first error stays.
  void requestAnyway(u32 code, const tPrimitives& primitives, tStatus2& status);
  void synchronize(tStatus2& status) { _runtime->synchronize(status); }

  const tOrigin _origin;
  const tGUID _device;
  const nKTVIBCAPS100::tCaps* const _caps;
  nKTJOX100::tDMAConfigParamBlock _dmaConfiguration;
  nKTJOX100::tDMATapPrimitiveSettings _tap;
  nKTJOX100::tDMATransferCoordinatorPrimitiveSettings _coordinator;

 private:
  struct tMember {
    tPrimitive* settings;
    std::string supervisorClassName;
    nKTWUL100::tEnvironmentID environment;
  };

  void build(tStatus2& status);
  void reserve(tStatus2& status);
  void connectTransport(u32 userModeStreamID, tStatus2& status);

  const std::string _hostName;
  nKTFEN100::tNetworkProxyPrimitiveSettings _dispatcher;
  nKTFEN100::tNetworkProxyPrimitiveSettings _proxy;
  std::vector<tMember> _members;
  const tPrimitive* _streamEnd = nullptr;
  tPrivateRuntime _runtime;
};

}  // namespace nKTVIBR100
