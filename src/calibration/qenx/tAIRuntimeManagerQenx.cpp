#include "calibration/qenx/tAIRuntimeManagerQenx.h"

#include <cmath>

#include "core/conversions.h"
#include "core/names.h"

namespace nKTVIBR100 {
namespace {

enum tSpeedMode : u32 { kAboveThreshold = 0, kAtOrBelowThreshold = 1 };

// These stand until the first configure. The delays are in microseconds.
constexpr u32 kInitialCompletionDelay = 2;
constexpr u32 kInitialSampleCount = 10;
constexpr u32 kInitialFilterDelay = 100000;

}  // namespace

tAIRuntimeManagerQenx::tAIRuntimeManagerQenx(const std::string& hostName, const tGUID& device,
                                             const nKTVIBCAPS100::tCaps* caps, bool externalCalibration,
                                             tStatus2& status)
    : tAIRuntimeManager("tAIRuntimeManagerQenx", hostName, device, caps, externalCalibration, status) {
  enlist(_adc, kADCConfigQenAName);
  enlist(_dds, kDDSQenAName);
  enlist(_trigger, kAnalogHWTriggerQenAName);
  enlist(_channels, kAIChannelConfigQenAName);
  completeChain(_adc, {&_channels, &_dds, &_trigger});

  _channels.register11ChannelBits = listOf(0);
  _channels.register1ChannelBits = listOf(kOnInput);
  _channels.register13ChannelBits = listOf(0);
  _channels.register12ChannelBits = listOf(1);
}

void tAIRuntimeManagerQenx::specifyConverterChain() {
  _eventGenerator.completionDelay = kInitialCompletionDelay;
  _controller.timingParameter = kInitialSampleCount;
  _adc.adcSpeedMode = kAboveThreshold;

  _dds.compositeTimer = _controller.waitTimer.get();
  _dds.settleTimer = {_device, kDDSQenAName, 0};
  _dds.resetTimer = {_device, kDDSQenAName, 1};
  _dds.adcConfigPrimitiveID = idOf(_adc);
  _dds.filterDelay = kInitialFilterDelay;

  _trigger.triggerEnable = 0;
  _trigger.triggerControl = 0;
}

void tAIRuntimeManagerQenx::configure(u32 channel, f64 sampleRate, u32 sampleCount, u32 inputMode,
                                      u32 calibrationSource, tStatus2& status) {
  if (!accepts(channel, sampleRate, status)) return;
  _channels.register11ChannelBits = withEntry(listOf(0), channel, 1);
  _channels.register1ChannelBits = withEntry(listOf(kOnInput), channel, inputMode);
  if (inputMode == kOnCalibrationSource) _channels.register1Bit8 = calibrationSource;
  update(_channels, false, status);
  configureTiming(sampleRate, sampleCount, status);
}

void tAIRuntimeManagerQenx::changeRate(f64 sampleRate, tStatus2& status) {
  const auto& converter = *_caps->aiCaps->converter;
  const bool isFast = sampleRate > converter.speedThreshold;
  const u32 ratio = isFast ? converter.ratioAboveThreshold : converter.ratioAtOrBelowThreshold;

  _adc.adcSpeedMode = isFast ? kAboveThreshold : kAtOrBelowThreshold;
  _dds.tuningWord = truncateTo<u32>(std::ceil(ratio * sampleRate * _caps->timingCaps->ddsTuningWordsPerHz));
  _dds.filterDelay = getFilterDelay(sampleRate);

  update(_dds, false, status);
  changeCompletionDelay(sampleRate, status);
  update(_adc, false, status);
}

}  // namespace nKTVIBR100
