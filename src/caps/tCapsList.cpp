#include "caps/tCaps.h"

namespace nKTVIBCAPS100 {
namespace {

constexpr nKTZEK100::tOrigin kOrigin{kComponentName, "tCapsList"};

constexpr u32 kResolution = 24;
constexpr u32 kBytesPerSample = 4;
constexpr u32 kMeasurementSampleCount = 131072;
constexpr u32 kUnityGain = 0x800000;

// The families use the same references, and differ in how fast they measure and in what they let pass.
constexpr tAICalibrationCaps aiCalibration(f64 rate, tLimitTable firstPass, tLimitTable secondPass) {
  return {
      .measurementRate = rate,
      .measurementSampleCount = kMeasurementSampleCount,
      .referenceMin = 4.95,
      .referenceMax = 5.05,
      .limitLow = 4.9,
      .limitHigh = 9.1,
      .defaultGain = kUnityGain,
      .defaultOffset = 0,
      .limitTable1 = firstPass,
      .limitTable2 = secondPass,
  };
}

// The Qenx family.

constexpr tConverterCaps kQenxConverter{
    .resolution = kResolution,
    .converterFilterDelay = 38.8,
    .lowRatioUpperRate = kNoUpperRate,
    .speedThreshold = 51200,
    .ratioAtOrBelowThreshold = 256,
    .ratioAboveThreshold = 128,
    .ratioAboveUpperRate = 0xFFFFFFFF,  // there is no third mode
    .arbitratorRatioA = 256,
    .kernelRatio = 128,
    .settleDelay = 17920,
};
constexpr tAICaps kQenAInputs{.converter = &kQenxConverter, .aiChannelCount = 8, .bytesPerSample = kBytesPerSample};
constexpr tAICaps kQenBInputs{.converter = &kQenxConverter, .aiChannelCount = 4, .bytesPerSample = kBytesPerSample};

constexpr tAITimingCaps kQenxAITiming{
    .kernelMaxRate = 102400,
    .minRate = 1000,
    .maxRate = 102400,
    .kernelTimingByte = 1,
    .maxClockDivider = 1,
};
constexpr tTimingCaps kQenxTiming{
    .ddsTuningWordsPerHz = 40.96,  // a timebase of 104.8576 MHz
    .dividerClock = 13107200,
    .kernelTimingWord = 0x20000000,
    .aiTiming = &kQenxAITiming,
    .aoTiming = nullptr,
};

// These boards have only the 10 V range.
constexpr tCalibrationLimit kQenxFirstPassLimits[] = {{6, 1.5F, 55.5F}};
constexpr tCalibrationLimit kQenxSecondPassLimits[] = {{6, 1.2F, 52.5F}};
constexpr tAICalibrationCaps kQenxAICalibration = aiCalibration(102400, kQenxFirstPassLimits, kQenxSecondPassLimits);
constexpr tCalibrationCaps kQenxCalibration{
    .aiCalibration = &kQenxAICalibration,
    .aoCalibration = nullptr,
    .timebaseCalibration = nullptr,
    .calibratorClassName = "nKTVIBR100::tQenxCalibrator",
};

constexpr tCaps qenxModel(const char* name, u32 deviceIdentifier, const tAICaps& inputs, const char* adaptor) {
  return {
      .productName = name,
      .deviceIdentifier = deviceIdentifier,
      .aiCaps = &inputs,
      .aoCaps = nullptr,
      .timingCaps = &kQenxTiming,
      .calibrationCaps = &kQenxCalibration,
      .registrarAdaptorClassName = adaptor,
      .fpgaFileName = nullptr,
  };
}

// The Larx family.

constexpr tConverterCaps kLarxConverter{
    .resolution = kResolution,
    .converterFilterDelay = 65,
    .lowRatioUpperRate = 102400,
    .speedThreshold = 51200,
    .ratioAtOrBelowThreshold = 256,
    .ratioAboveThreshold = 128,
    .ratioAboveUpperRate = 64,
    .arbitratorRatioA = 256,
    .kernelRatio = 64,
    .settleDelay = 34831,
};
constexpr tAICaps kLarAInputs{.converter = &kLarxConverter, .aiChannelCount = 2, .bytesPerSample = kBytesPerSample};
constexpr tAICaps kLarBInputs{.converter = &kLarxConverter, .aiChannelCount = 4, .bytesPerSample = kBytesPerSample};
constexpr tAOCaps kLarAOutputs{.aoChannelCount = 2, .bytesPerSample = kBytesPerSample};

constexpr tAITimingCaps kLarxAITiming{
    .kernelMaxRate = 204800,
    .minRate = 1000,
    .maxRate = 204800,
    .kernelTimingByte = 2,
    .maxClockDivider = 128,
};
constexpr tAOTimingCaps kLarAAOTiming{
    .minRate = 1000,
    .maxRate = 204800,
    .kernelTimingByte = 1,
    .maxClockDivider = 128,
    .outputWordA = 128,
    .outputWordB = 64,
    .arbitratorWord = 128,
};

constexpr tTimingCaps larxTiming(f64 ddsLimit, const tAOTimingCaps* aoTiming) {
  return {
      .ddsTuningWordsPerHz = 42.94967296,  // a timebase of 100 MHz
      .dividerClock = ddsLimit,
      .kernelTimingWord = 0x431BDE82,
      .aiTiming = &kLarxAITiming,
      .aoTiming = aoTiming,
  };
}
constexpr tTimingCaps kLarATiming = larxTiming(26214400.05, &kLarAAOTiming);
constexpr tTimingCaps kLarBTiming = larxTiming(26214418.79, nullptr);

constexpr tCalibrationLimit kLarxAILimits[] = {
    {0, 0.0056F, 17.4F}, {1, 0.0056F, 17.4F}, {2, 0.0056F, 17.4F}, {3, 0.0474F, 17.4F}, {4, 0.03F, 17.4F},
    {5, 0.0151F, 17.4F}, {6, 0.0104F, 17.4F}, {7, 0.014F, 17.4F},  {8, 0.0108F, 17.4F},
};
constexpr tAICalibrationCaps kLarxAICalibration = aiCalibration(204800, kLarxAILimits, kLarxAILimits);

constexpr tCalibrationLimit kLarAAOLimits[] = {{0, 0.142F, 5.8F}, {1, 0.0142F, 5.8F}, {2, 0.00176F, 5.8F}};
constexpr tAOCalibrationCaps kLarAAOCalibration{
    .measurementRate = 204800,
    .measurementSampleCount = kMeasurementSampleCount,
    .defaultGain = kUnityGain,
    .defaultOffset = 0,
    .limitTable1 = kLarAAOLimits,
    .limitTable2 = kLarAAOLimits,
};

constexpr u16 kTrimMaximum = 1023;
constexpr tTimebaseCalibrationCaps kLarxTimebaseCalibration{
    .measurementRate = 204800,
    .measurementSampleCount = kMeasurementSampleCount,
    .frequencyMin = 995,
    .frequencyMax = 1005,
    .repetitions = 11,
    .trimMaximum = kTrimMaximum,
    .trimSensitivity = 3000.0 / kTrimMaximum,
    .startTrim = 20,
    .iterationLimit = 11,
    .inputChannel = 0,
    .tolerance = 1e-6,
};

constexpr tCalibrationCaps larxCalibration(const tAOCalibrationCaps* aoCalibration) {
  return {
      .aiCalibration = &kLarxAICalibration,
      .aoCalibration = aoCalibration,
      .timebaseCalibration = &kLarxTimebaseCalibration,
      .calibratorClassName = "nKTVIBR100::tLarxCalibrator",
  };
}
constexpr tCalibrationCaps kLarACalibration = larxCalibration(&kLarAAOCalibration);
constexpr tCalibrationCaps kLarBCalibration = larxCalibration(nullptr);

// The models.

constexpr const char* kPXIQenxAdaptor = "nKTVIBR100::tPXIQenARoutableRegistrarAdaptor";
constexpr const char* kPCIQenxAdaptor = "nKTVIBR100::tPCIQenARoutableRegistrarAdaptor";
constexpr const char* kPXILarxAdaptor = "nKTVIBR100::tPXILarxRoutableRegistrarAdaptor";

constexpr tCaps kCapsList[] = {
    qenxModel("PXI-QenA", 0x5A31, kQenAInputs, kPXIQenxAdaptor),
    qenxModel("PCI-QenA", 0x5A32, kQenAInputs, kPCIQenxAdaptor),
    {
        .productName = "PXI-LarA",
        .deviceIdentifier = 0x5A33,
        .aiCaps = &kLarAInputs,
        .aoCaps = &kLarAOutputs,
        .timingCaps = &kLarATiming,
        .calibrationCaps = &kLarACalibration,
        .registrarAdaptorClassName = kPXILarxAdaptor,
        .fpgaFileName = "ktlara/lara0001.cfg",
    },
    {
        .productName = "PXI-LarB",
        .deviceIdentifier = 0x5A34,
        .aiCaps = &kLarBInputs,
        .aoCaps = nullptr,
        .timingCaps = &kLarBTiming,
        .calibrationCaps = &kLarBCalibration,
        .registrarAdaptorClassName = kPXILarxAdaptor,
        .fpgaFileName = "ktlarb/larb0001.cfg",
    },
    qenxModel("PCI-QenB", 0x5A35, kQenBInputs, kPCIQenxAdaptor),
};

}  // namespace

const tCaps* findCaps(u32 deviceIdentifier, tStatus2& status) {
  if (status.isFatal()) return nullptr;
  for (const tCaps& caps : kCapsList) {
    if (caps.deviceIdentifier == deviceIdentifier) return &caps;
  }
  kOrigin.raise(status, nKTVIBR100::kErrorUnknownProduct, 84);
  return nullptr;
}

}  // namespace nKTVIBCAPS100
