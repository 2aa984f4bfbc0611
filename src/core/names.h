#pragma once

namespace nKTVIBR100 {

// With a device GUID and the number 0, each of these makes the resource identifier of a primitive.
constexpr const char* kAIControllerName = "nKTVIBR100::tAIController";
constexpr const char* kAIEventGeneratorName = "nKTVIBR100::tAIEventGenerator";
constexpr const char* kAIDecimationFilterName = "nKTVIBR100::tAIDecimationFilter";
constexpr const char* kAOEventGeneratorName = "nKTVIBR100::tAOEventGenerator";
constexpr const char* kAOControllerName = "nKTVIBR100::tAOController";
constexpr const char* kADCConfigQenAName = "nKTVIBR100::tADCConfigQenA";
constexpr const char* kAIChannelConfigQenAName = "nKTVIBR100::tAIChannelConfigQenA";
constexpr const char* kCalibrationEEPROMQenxName = "nKTVIBR100::tCalibrationEEPROMQenx";
constexpr const char* kDDSQenAName = "nKTVIBR100::tDDSQenA";
constexpr const char* kAnalogHWTriggerQenAName = "nKTVIBR100::tAnalogHWTriggerQenA";
constexpr const char* kOverloadQenAName = "nKTVIBR100::tOverloadQenA";
constexpr const char* kEEPROMQenxName = "nKTVIBR100::tEEPROMQenx";
constexpr const char* kFPGAUpdatorQenxName = "nKTVIBR100::tFPGAUpdatorQenx";
constexpr const char* kAIChannelConfigLarxName = "nKTVIBR100::tAIChannelConfigLarx";
constexpr const char* kAIDividerLarxName = "nKTVIBR100::tAIDividerLarx";
constexpr const char* kAnalogHWTriggerLarxName = "nKTVIBR100::tAnalogHWTriggerLarx";
constexpr const char* kADCConfigLarxName = "nKTVIBR100::tADCConfigLarx";
constexpr const char* kAOChannelConfigLarxName = "nKTVIBR100::tAOChannelConfigLarx";
constexpr const char* kAODividerLarxName = "nKTVIBR100::tAODividerLarx";
constexpr const char* kDACConfigLarAName = "nKTVIBR100::tDACConfigLarA";
constexpr const char* kAOInterpolationFilterLarAName = "nKTVIBR100::tAOInterpolationFilterLarA";
constexpr const char* kAIAOTimingArbitratorLarxName = "nKTVIBR100::tAIAOTimingArbitratorLarx";
constexpr const char* kDDSLarxName = "nKTVIBR100::tDDSLarx";
constexpr const char* kOverloadLarxName = "nKTVIBR100::tOverloadLarx";
constexpr const char* kCalibrationEEPROMLarxName = "nKTVIBR100::tCalibrationEEPROMLarx";
constexpr const char* kEEPROMLarxName = "nKTVIBR100::tEEPROMLarx";
constexpr const char* kFPGAUpdatorLarxName = "nKTVIBR100::tFPGAUpdatorLarx";

// The name parts of timer identifiers.
constexpr const char* kAISubsystemTimerName = "AISubsystemTimer";
constexpr const char* kAOSubsystemTimerName = "AOSubsystemTimer";
constexpr const char* kMultiDeviceSyncTimerName = "MultiDeviceSyncTimer";
constexpr const char* kADCResetQenATimerName = "ADCResetQenATimer";
constexpr const char* kDDSResetQenATimerName = "DDSResetQenATimer";

}  // namespace nKTVIBR100
