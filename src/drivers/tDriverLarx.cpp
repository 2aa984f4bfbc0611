#include "core/controlCodes.h"
#include "core/tModuleStatic.h"
#include "drivers/tDriver.h"
#include "primitives/larx/tADCConfigLarx.h"
#include "primitives/larx/tAIChannelConfigLarx.h"
#include "primitives/larx/tAIDecimationFilter.h"
#include "primitives/larx/tAIDividerLarx.h"
#include "primitives/larx/tAOChannelConfigLarx.h"
#include "primitives/larx/tAOController.h"
#include "primitives/larx/tAODividerLarx.h"
#include "primitives/larx/tAOEventGenerator.h"
#include "primitives/larx/tAOInterpolationFilterLarA.h"
#include "primitives/larx/tAnalogHWTriggerLarx.h"
#include "primitives/larx/tDACConfigLarA.h"
#include "primitives/larx/tEEPROMLarx.h"
#include "primitives/larx/tOverloadLarx.h"

namespace nKTVIBR100 {
namespace {

using tRoutableRegMapLarx = tRoutableRegMap<tDDSLarx, &tDDSLarx::setParkMode, tFieldID{3, 1}>;

// The routes to the AO side's external gate and update interval lead nowhere, and are ignored like any other.
class tRoutableAttributeCacheB final : public tRoutableAttributeCache {
 public:
  explicit tRoutableAttributeCacheB(tAOController& controller) {
    addSlot(controller.routing.updateClock, 0x40000019, 0x28000019);
    addSlot(controller.routing.startTrigger, 0x0800001E, 0x3000001E);
  }
};

// Drives both models of the Larx family, once their FPGA is loaded.
class tDriverLarx final : public tBrokerClass<tDriverLarx, tDriver> {
 public:
  static constexpr const char* kClassName = "nKTVIBR100::tDriverLarx";

  tDriverLarx()
      : tBrokerClass(tFamily{.origin = originOfClass(kClassName),
                             .mostAIChannels = tRegMapHelperLarx::kMostChannels,
                             .mostAOChannels = tRegMapHelperLarx::kMostOutputs,
                             .hasAOSubsystemTimer = true}) {}
  ~tDriverLarx() override { takeDown(); }

 private:
  bool hasOutputs() const { return _capabilities.aoChannelCount != 0; }

  bool createRegisterMap(tStatus2& status) override {
    return create(_map, status, _deviceNumber, status.getCode(), nullptr) &&
           create(_helper, status, _map.get(), _capabilities.aiChannelCount, _capabilities.aoChannelCount, status);
  }

  bool createPrimitives(tStatus2& status) override {
    return createEEPROMHardware(status) && createAIHardware(status) && (!hasOutputs() || createAOHardware(status)) &&
           _dds.create(status, *_helper, *_clockSettleTimer, _capabilities.ddsWord, status);
  }

  bool createEEPROMHardware(tStatus2& status) {
    if (_eeprom.create(status, _helper.get(), &_isEEPROMValid, status) &&
        _fpgaUpdator.create(status, _helper.get(), _eeprom.get(), status)) {
      _fpgaUpdator->loadFromEEPROM(status);
    }
    return status.isNotFatal();
  }

  bool createAIHardware(tStatus2& status) {
    const tKernelCapabilities& model = _capabilities;
    return _aiController.create(status, *_timing, _isEEPROMValid, status) &&
           _aiEventGenerator.create(status, *_timing, _deviceNumber, status) &&
           _aiChannelConfig.create(status, model.aiChannelCount, *_helper, *_fpgaUpdator, status) &&
           _adcConfig.create(status, *_helper, *_clockSettleTimer, model.converterRatio, model.settleTime, status) &&
           _trigger.create(status, *_helper, *_timing) && _overload.create(status, model.aiChannelCount, *_helper) &&
           _aiDivider.create(status, *_helper, model.aiDivider, status) && _decimationFilter.create(status, *_helper);
  }

  bool createAOHardware(tStatus2& status) {
    return _aoController.create(status, *_timing, _isEEPROMValid, status) &&
           _aoEventGenerator.create(status, *_timing, _deviceNumber, status) &&
           _aoChannelConfig.create(status, _capabilities.aoChannelCount, *_helper, *_fpgaUpdator) &&
           _dacConfig.create(status, *_helper) && _interpolationFilter.create(status, *_helper) &&
           _aoDivider.create(status, *_helper, _capabilities.aoDivider, status);
  }

  std::unique_ptr<iRoutableResource> createRegisterMapRoutable(tStatus2& status) override {
    return make<tRoutableRegMapLarx>(&status.code(), *_map, *_dds);
  }

  std::unique_ptr<iRoutableResource> createAORoutable(tStatus2& status) override {
    if (!hasOutputs()) return tDriver::createAORoutable(status);
    return make<tRoutableAttributeCacheB>(&status.code(), *_aoController);
  }

  void destroyPrimitives() override {
    destroy(_aiController, _aiEventGenerator, _aiChannelConfig, _adcConfig, _trigger, _aiDivider, _aoDivider, _dds,
            _overload, _decimationFilter);
    destroy(_interpolationFilter, _aoController, _aoEventGenerator, _aoChannelConfig, _dacConfig);
    destroy(_eeprom, _fpgaUpdator);
  }

  void destroyRegisterMap() override { destroy(_map, _helper); }

  std::vector<tPrimitiveResource> listPrimitives() const override {
    std::vector<tPrimitiveResource> all{_eeprom,    _fpgaUpdator, _aiController, _aiEventGenerator, _aiChannelConfig,
                                        _adcConfig, _trigger,     _overload,     _aiDivider};
    if (hasOutputs()) {
      all.insert(all.end(),
                 {_aoController, _aoEventGenerator, _aoChannelConfig, _dacConfig, _interpolationFilter, _aoDivider});
    }
    all.insert(all.end(), {_dds, _decimationFilter});
    return all;
  }

  void registerRoutes(iRoutableRegistrar& registrar, const iRoutableRegistrar::tRoutables& routables,
                      tStatus2& status) override {
    std::vector<const char*> terminalSets{"AI", "TKR/AI"};
    if (hasOutputs()) terminalSets.insert(terminalSets.end(), {"AO", "TKR/AO"});
    terminalSets.insert(terminalSets.end(), {"CTR0", "CTR1", "TRIGBUS", nullptr});
    registrar.registerDevice(_guid, *_device, routables, terminalSets.data(), status);
  }

  void selfTest(tStatus2& status) override {
    if (requireHardware(status)) _eeprom->verifyChecksum(kChecksumAddress, status);
  }

  void resetRouting() override {
    tDriver::resetRouting();
    if (_aoController.get() != nullptr) _aoController->routing = {};
  }

  // The initializer needs a bus of its own to load the FPGA, at a time when this driver has no hardware.
  void controlFamily(u32 code, iControlParameterBlock* out, tStatus2& status) override {
    if (code != kDriverControlGetBusHandle) return;
    if (out == nullptr) return _family.origin.raise(status, kErrorNullPointer);
    out->writeU32(_deviceNumber, status);
  }

  std::unique_ptr<tRegMapLarx> _map;
  std::unique_ptr<tRegMapHelperLarx> _helper;
  tOwnedPrimitive<tEEPROMLarx> _eeprom{kEEPROMLarxName};
  tOwnedPrimitive<tFPGAUpdatorLarx> _fpgaUpdator{kFPGAUpdatorLarxName};
  tOwnedPrimitive<tDDSLarx> _dds{kDDSLarxName};

  tOwnedPrimitive<tAIChannelConfigLarx> _aiChannelConfig{kAIChannelConfigLarxName};
  tOwnedPrimitive<tADCConfigLarx> _adcConfig{kADCConfigLarxName};
  tOwnedPrimitive<tAnalogHWTriggerLarx> _trigger{kAnalogHWTriggerLarxName};
  tOwnedPrimitive<tOverloadLarx> _overload{kOverloadLarxName};
  tOwnedPrimitive<tAIDividerLarx> _aiDivider{kAIDividerLarxName};
  tOwnedPrimitive<tAIDecimationFilter> _decimationFilter{kAIDecimationFilterName};

  // Only on a model with outputs.
  tOwnedPrimitive<tAOController> _aoController{kAOControllerName};
  tOwnedPrimitive<tAOEventGenerator> _aoEventGenerator{kAOEventGeneratorName};
  tOwnedPrimitive<tAOChannelConfigLarx> _aoChannelConfig{kAOChannelConfigLarxName};
  tOwnedPrimitive<tDACConfigLarA> _dacConfig{kDACConfigLarAName};
  tOwnedPrimitive<tAOInterpolationFilterLarA> _interpolationFilter{kAOInterpolationFilterLarAName};
  tOwnedPrimitive<tAODividerLarx> _aoDivider{kAODividerLarxName};
};

tRegistered<tDriverLarx> registration;

}  // namespace
}  // namespace nKTVIBR100
