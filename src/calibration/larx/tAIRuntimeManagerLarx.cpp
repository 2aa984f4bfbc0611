#include "calibration/larx/tAIRuntimeManagerLarx.h"

#include "calibration/larx/tDDSPlan.h"
#include "core/names.h"

namespace nKTVIBR100 {
namespace {

constexpr u32 kTimesTheInput = 1;  // the arbitration mode
constexpr u32 kSmallestMultiplier = 2;
constexpr f64 kRegister61Step = 1680000;  // hertz of the DDS for each two counts
constexpr u32 kSyncSettleTime = 100000;   // microseconds

// These stand until the first configure.
constexpr u32 kInitialRangeCode = 2;
constexpr u32 kInitialSampleCount = 100;
constexpr u32 kInitialSettleTime = 100000;  // microseconds

u32 selectOversamplingRatio(const nKTVIBCAPS100::tConverterCaps& converter, f64 sampleRate) {
  if (isAtMost(sampleRate, converter.speedThreshold)) return converter.ratioAtOrBelowThreshold;
  if (isAtMost(sampleRate, converter.lowRatioUpperRate)) return converter.ratioAboveThreshold;
  return converter.ratioAboveUpperRate;
}

}  // namespace

tAIRuntimeManagerLarx::tAIRuntimeManagerLarx(const std::string& hostName, const tGUID& device,
                                             const nKTVIBCAPS100::tCaps* caps, bool externalCalibration,
                                             tStatus2& status)
    : tAIRuntimeManager("tAIRuntimeManagerLarx", hostName, device, caps, externalCalibration, status) {
  enlist(_adc, kADCConfigLarxName);
  enlist(_dds, kDDSLarxName);
  enlist(_arbitrator, kAIAOTimingArbitratorLarxName, nKTWUL100::kUserEnvironment);
  enlist(_divider, kAIDividerLarxName);
  enlist(_trigger, kAnalogHWTriggerLarxName);
  enlist(_decimationFilter, kAIDecimationFilterName);
  enlist(_channels, kAIChannelConfigLarxName);
  // The DDS and the divider take their orders from the arbitrator.
  completeChain(_adc, {&_channels, &_arbitrator, &_decimationFilter, &_trigger});

  _channels.channelEnables = listOf(0);
  _channels.calibrationConnect = listOf(kOnInput);
  _channels.register59Requests = listOf(0);
  _channels.channelStates = listOf(2);
  _channels.configFieldC = listOf(2);
  _channels.rangeCodes = listOf(kInitialRangeCode);
  _channels.configFieldE = listOf(1);

  _arbitrator.ddsTuningWord = 0;
  _arbitrator.rateFactor = 0;
}

void tAIRuntimeManagerLarx::specifyConverterChain() {
  _eventGenerator.completionDelay = 0;
  _controller.timingParameter = kInitialSampleCount;
  _adc.oversamplingRatio = 1;

  _arbitrator.ddsPrimitiveID = idOf(_dds);
  _arbitrator.reserved5 = _caps->timingCaps->ddsTuningWordsPerHz;
  _arbitrator.dividerPrimitiveID = idOf(_divider);
  _arbitrator.clockDivider = 0;
  _arbitrator.reserved11 = _caps->timingCaps->aiTiming->maxClockDivider;
  _arbitrator.arbitrationMode = kTimesTheInput;
  _arbitrator.requestedRate = 0;
  _arbitrator.ddsCommandFlag = false;

  _divider.ddsPrimitiveID = idOf(_dds);
  _divider.adcConfigPrimitiveID = idOf(_adc);
  _divider.settleTime = kInitialSettleTime;
  _divider.syncSettleTime = kSyncSettleTime;
  _divider.clockChangeSettleTime = 0;

  _decimationFilter.decimation = 1;
  _trigger.triggerEnable = 0;
}

void tAIRuntimeManagerLarx::configure(u32 channel, f64 sampleRate, u32 sampleCount, u32 inputMode, u32 rangeIndex,
                                      u32 calibrationSource, u32 fieldEValue, tStatus2& status) {
  if (!accepts(channel, sampleRate, status)) return;
  _channels.channelEnables = withEntry(listOf(0), channel, 1);
  _channels.calibrationConnect = withEntry(listOf(kOnInput), channel, inputMode);
  _channels.rangeCodes = withEntry(_channels.rangeCodes.get(), channel, rangeIndex);
  _channels.configFieldE = withEntry(_channels.configFieldE.get(), channel, fieldEValue);
  if (inputMode == kOnCalibrationSource) _channels.calibrationSource = calibrationSource;
  update(_channels, false, status);
  configureTiming(sampleRate, sampleCount, status);
}

void tAIRuntimeManagerLarx::changeRate(f64 sampleRate, tStatus2& status) {
  const auto& converter = *_caps->aiCaps->converter;
  const auto& timing = *_caps->timingCaps->aiTiming;
  const u32 ratio = selectOversamplingRatio(converter, sampleRate);
  const tDDSPlan plan(ratio * sampleRate, kSmallestMultiplier, timing.maxClockDivider, *_caps->timingCaps);

  _adc.oversamplingRatio = ratio;
  _divider.settleTime = getFilterDelay(sampleRate);
  _arbitrator.clockDivider = plan.multiplier;
  _arbitrator.requestedRate = sampleRate;
  _arbitrator.reserved14 = timing.minRate;
  _arbitrator.reserved13 = timing.maxRate;
  _arbitrator.rateFactor = ratio;
  _arbitrator.reserved12 = converter.arbitratorRatioA;
  _arbitrator.ddsTuningWord = plan.tuningWord;
  _dds.register61Field = 2 * truncateTo<u32>(std::ceil(plan.frequency / kRegister61Step));

  changeCompletionDelay(sampleRate, status);
  for (const tPrimitive* changed : tPrimitives{&_adc, &_dds, &_arbitrator, &_divider}) update(*changed, false, status);
}

}  // namespace nKTVIBR100
