#include "core/controlCodes.h"
#include "core/tModuleStatic.h"
#include "drivers/tDriver.h"
#include "platform/routing/tPoolOfRoutingPools.h"
#include "primitives/qenx/tADCConfigQenA.h"
#include "primitives/qenx/tAIChannelConfigQenA.h"
#include "primitives/qenx/tAnalogHWTriggerQenA.h"
#include "primitives/qenx/tDDSQenA.h"
#include "primitives/qenx/tEEPROMQenx.h"
#include "primitives/qenx/tFPGAUpdatorQenx.h"
#include "primitives/qenx/tOverloadQenA.h"

namespace nKTVIBR100 {
namespace {

constexpr u16 kBoardSignature = 0x9E51;

using tRoutableRegMapQenA = tRoutableRegMap<tDDSQenA, &tDDSQenA::setSynchronisationPending, tFieldID{9, 1}>;

// Drives every model of the Qenx family.
class tDriverQenA final : public tBrokerClass<tDriverQenA, tDriver> {
 public:
  static constexpr const char* kClassName = "nKTVIBR100::tDriverQenA";

  tDriverQenA()
      : tBrokerClass(tFamily{.origin = originOfClass(kClassName),
                             .mostAIChannels = tRegMapHelperQenA::kMostChannels,
                             .mostAOChannels = 0,
                             .hasAOSubsystemTimer = false,
                             // The acquisition's own four, from the ADC to the channel configuration.
                             .primitivesRemovedBeforeCounters = 4}) {}
  ~tDriverQenA() override { takeDown(); }

 private:
  bool createRegisterMap(tStatus2& status) override {
    return create(_map, status, _deviceNumber, status.getCode(), nullptr) &&
           create(_helper, status, _capabilities.aiChannelCount, _map.get(), status);
  }

  bool createPrimitives(tStatus2& status) override {
    const tKernelCapabilities& model = _capabilities;
    const bool areCreated =
        _eeprom.create(status, _helper.get(), &_isEEPROMValid, status) &&
        _aiController.create(status, *_timing, _isEEPROMValid, status) &&
        _aiEventGenerator.create(status, *_timing, _deviceNumber, status) &&
        _channelConfig.create(status, model.aiChannelCount, *_helper) &&
        _dds.create(status, *_helper, *_clockSettleTimer, model.ddsWord, status) &&
        _adcConfig.create(status, *_helper, *_clockSettleTimer, model.converterRatio, model.settleTime, status) &&
        _trigger.create(status, *_helper, *_timing) && _overload.create(status, *_helper) &&
        _fpgaUpdator.create(status, _helper.get(), _eeprom.get(), model.aiChannelCount, status);
    if (areCreated) _fpgaUpdator->loadFromEEPROM(status);
    return status.isNotFatal();
  }

  std::unique_ptr<iRoutableResource> createRegisterMapRoutable(tStatus2& status) override {
    return make<tRoutableRegMapQenA>(&status.code(), *_map, *_dds);
  }

  void destroyPrimitives() override {
    destroy(_adcConfig, _channelConfig, _aiController, _aiEventGenerator, _dds, _trigger, _overload, _eeprom,
            _fpgaUpdator);
  }

  void destroyRegisterMap() override { destroy(_map, _helper); }

  std::vector<tPrimitiveResource> listPrimitives() const override {
    return {_adcConfig, _aiController, _aiEventGenerator, _channelConfig, _dds,
            _trigger,   _overload,     _eeprom,           _fpgaUpdator};
  }

  void registerRoutes(iRoutableRegistrar& registrar, const iRoutableRegistrar::tRoutables& routables,
                      tStatus2& status) override {
    registrar.registerDeviceAllTerminalSets(_guid, *_device, routables, status);
    nKTWEG210::tPoolOfRoutingPools::reserveTerminal(_guid, "PFI0", status);
  }

  void selfTest(tStatus2& status) override {
    if (!_hasHardware || _helper->readBoardSignature(status) != kBoardSignature) {
      return _family.origin.raise(status, kErrorSelfTestFailed);
    }
    _eeprom->verifyChecksum(kChecksumAddress, status);
  }

  void controlFamily(u32 code, iControlParameterBlock* /*out*/, tStatus2& status) override {
    if (code != kDriverControlReloadCalibration) return;
    if (requireOnline(status) && requireHardware(status)) _fpgaUpdator->loadFromEEPROM(status);
  }

  std::unique_ptr<tRegMapQenA> _map;
  std::unique_ptr<tRegMapHelperQenA> _helper;
  tOwnedPrimitive<tADCConfigQenA> _adcConfig{kADCConfigQenAName};
  tOwnedPrimitive<tAIChannelConfigQenA> _channelConfig{kAIChannelConfigQenAName};
  tOwnedPrimitive<tDDSQenA> _dds{kDDSQenAName};
  tOwnedPrimitive<tAnalogHWTriggerQenA> _trigger{kAnalogHWTriggerQenAName};
  tOwnedPrimitive<tOverloadQenA> _overload{kOverloadQenAName};
  tOwnedPrimitive<tEEPROMQenx> _eeprom{kEEPROMQenxName};
  tOwnedPrimitive<tFPGAUpdatorQenx> _fpgaUpdator{kFPGAUpdatorQenxName};
};

tRegistered<tDriverQenA> registration;

}  // namespace
}  // namespace nKTVIBR100
