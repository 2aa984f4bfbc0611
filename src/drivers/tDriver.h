#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/iCompositeTimerTimeout.h"
#include "core/iRoutableRegistrar.h"
#include "core/names.h"
#include "core/timers.h"
#include "drivers/routables.h"
#include "drivers/tKernelCapabilities.h"
#include "drivers/tOwnedPrimitive.h"
#include "platform/dma/tDeviceRegistrar.h"
#include "platform/framework/iDriver.h"
#include "platform/timing_chip/tRoutableTKR.h"
#include "platform/timing_chip/tTKRCounterResource.h"
#include "primitives/shared/tAIEventGenerator.h"

namespace nKTVIBR100 {

// One device of either family: it owns the hardware objects, offers them through the resource pool, and carries out the
// driver control codes. It takes no lock; the framework keeps its calls apart.
class tDriver : public tBrokerClass<tDriver, nKTWUL100::iDriver> {
 public:
  ~tDriver() override;

  void attach(const tGUID& device, i32 deviceNumber, tStatus2& status) final;
  void control(u32 code, iControlParameterBlock* in, iControlParameterBlock* out, tStatus2& status) final;

 protected:
  struct tFamily {
    tOrigin origin;
    u32 mostAIChannels;
    u32 mostAOChannels;
    bool hasAOSubsystemTimer;
    // How many of the primitives, in the order of listPrimitives, leave the resource pool before the counters do.
    std::size_t primitivesRemovedBeforeCounters = SIZE_MAX;
  };

  explicit tDriver(const tFamily& family) : _family(family) {}

  // For the family's destructor, while its own objects still exist.
  void takeDown();

  // Each false, with the error, when the control code cannot go on.
  bool requireOnline(tStatus2& status) const;
  bool requireHardware(tStatus2& status) const;

  // A family with outputs adds to these two.
  virtual std::unique_ptr<iRoutableResource> createAORoutable(tStatus2& status);
  // A calibration must not depend on the routes that the last task left behind.
  virtual void resetRouting() { _aiController->routing = {}; }

  const tFamily _family;
  tGUID _guid;
  u32 _deviceNumber = kNoDeviceNumber;
  iDevice* _device = nullptr;
  tKernelCapabilities _capabilities;
  // Whether the last creation ran to its end. One that failed leaves what it had made.
  bool _hasHardware = false;
  bool _isEEPROMValid = false;

  // These exist by the time of createPrimitives.
  std::unique_ptr<tTKRHelper> _timing;
  std::unique_ptr<tTimerEfficient> _clockSettleTimer;

  // The family creates and destroys these two, each in its own place among its primitives.
  tOwnedPrimitive<tAIController> _aiController{kAIControllerName};
  tOwnedPrimitive<tAIEventGenerator> _aiEventGenerator{kAIEventGeneratorName};

 private:
  // The family's share of creating the hardware, in order; the first two answer whether to go on.
  virtual bool createRegisterMap(tStatus2& status) = 0;
  virtual bool createPrimitives(tStatus2& status) = 0;
  virtual std::unique_ptr<iRoutableResource> createRegisterMapRoutable(tStatus2& status) = 0;
  // And of destroying it, however much of it exists.
  virtual void destroyPrimitives() = 0;
  virtual void destroyRegisterMap() = 0;

  // In the order in which they are registered.
  virtual std::vector<tPrimitiveResource> listPrimitives() const = 0;
  virtual void registerRoutes(iRoutableRegistrar& registrar, const iRoutableRegistrar::tRoutables& routables,
                              tStatus2& status) = 0;
  // Only while online.
  virtual void selfTest(tStatus2& status) = 0;
  // Any code that the families do not share.
  virtual void controlFamily(u32 code, iControlParameterBlock* out, tStatus2& status) = 0;

  iDevice* findDevice(tStatus2& status) const;
  void createSubsystemTimer(const char* name, tStatus2& status);
  void readCapabilities(iControlParameterBlock* in, tStatus2& status);
  void createHardware(tStatus2& status);
  bool createTimingObjects(tStatus2& status);
  bool createRoutingObjects(tStatus2& status);
  void destroyHardware();
  void registerResources(tStatus2& status);
  void addResource(const char* name, iLeafResourcePool* leaf, std::vector<tGeneralIdentifier>& added, tStatus2& status);
  void unregisterResources();
  bool requireRegistrar(tStatus2& status) const;
  void reset(tStatus2& status);
  void goOffline(tStatus2& status);
  void goOnline(tStatus2& status);
  void installOfflinePool(tStatus2& status);
  void removeOfflinePool();
  void beginCalibration(tStatus2& status);
  void endCalibration(tStatus2& status);
  void getProductID(iControlParameterBlock* out, tStatus2& status) const;

  // The counters need to be told of a tap, but nothing here depends on their DMA.
  class tAICounterDMATap final : public nKTTKRR100::iTKRCounterDMATap {
    void notifyDMAStarted(tStatus2& /*status*/) override {}
    void notifyDMAStopped(tStatus2& /*status*/) override {}
  };
  struct tCounterDestroyer {
    void operator()(nKTTKRR100::tTKRCounterResource* counter) const;
  };
  struct tSubsystemTimer {
    tTimerIdentifier id;
    std::unique_ptr<iCompositeTimerTimeout> timer;
  };

  std::vector<tSubsystemTimer> _subsystemTimers;
  bool _hasCapabilities = false;

  std::unique_ptr<nKTTKR200::tTKR> _timingChip;
  std::unique_ptr<nKTTKR200::tInterruptDispatcher> _interruptDispatcher;
  std::unique_ptr<nKTJOX100::tOSKDMAReservationStrategy> _dmaStrategy;
  tAICounterDMATap _counterDMATap;
  std::array<std::unique_ptr<nKTTKRR100::tTKRCounterResource, tCounterDestroyer>, 2> _counters;
  std::unique_ptr<nKTTKRR100::tRoutableTKR> _timingRoutable;
  std::unique_ptr<iRoutableResource> _registerMapRoutable;
  std::unique_ptr<tRoutableAttributeCacheA> _aiRoutable;
  std::unique_ptr<iRoutableResource> _aoRoutable;

  // What has been registered, and so has to be taken back.
  bool _isRegisteredForDMA = false;
  std::vector<tGeneralIdentifier> _primitiveResources;
  std::vector<tGeneralIdentifier> _counterResources;
  std::unique_ptr<iRoutableRegistrar> _registrar;

  bool _isOffline = false;
  std::unique_ptr<tDeviceLeafResourcePool> _offlinePool;
};

}  // namespace nKTVIBR100
