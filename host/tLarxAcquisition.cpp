/*
 * Configures an acquisition for a Larx board: it adds the converter, channel, clock, filter and
 * trigger primitives, then the common data path, and derives the channel settings, oversampling
 * ratio and clock from the request and the board's caps.
 */
#include "host/tLarxAcquisition.h"

#include <cmath>

namespace nHost {

// The 32 bits of a sample span twice the range.
tLarxAcquisition::tLarxAcquisition(const tGUID& device, const nKTVIBCAPS100::tCaps& caps, tAcquisitionRequest request,
                                   u32 rangeCode, tStatus2& status)
    : tAcquisition(device, std::move(request), status),
      voltsPerSampleUnit(100 / std::pow(10, rangeCode / 2.0) / (1 << 30)) {
  divider.adcConfigPrimitiveID = add(adc, kADCConfigLarxName, status);
  add(channels, kAIChannelConfigLarxName, status);
  clock.addTo(*this, divider, kAIDividerLarxName, status);
  add(decimation, kAIDecimationFilterName, status);
  add(trigger, kAnalogHWTriggerLarxName, status);
  addDataPath(status);

  const u32 channelCount = caps.aiCaps->aiChannelCount;
  channels.channelEnables = listEnables(channelCount);
  // Each channel gets the same range. Code 2 means 100 / 10^1 = 10 V, which makes
  // voltsPerSampleUnit 10 / 2^30.
  channels.rangeCodes = tChannelList(channelCount, rangeCode);
  channels.calibrationConnect = tChannelList(channelCount, 2);  // each on its own input
  channels.register59Requests = tChannelList(channelCount, 0);
  channels.channelStates = tChannelList(channelCount, 2);
  channels.configFieldC = tChannelList(channelCount, 2);
  channels.configFieldE = tChannelList(channelCount, 1);

  // The faster the rate, the less the converters oversample.
  const auto& converter = *caps.aiCaps->converter;
  // Later tests override earlier ones, so the thresholds must rise. A rate equal to a threshold
  // keeps the ratio of the band below.
  u32 ratio = converter.ratioAtOrBelowThreshold;
  if (_request.rate > converter.speedThreshold) ratio = converter.ratioAboveThreshold;
  if (_request.rate > converter.lowRatioUpperRate) ratio = converter.ratioAboveUpperRate;
  adc.oversamplingRatio = ratio;
  clock.setRate(*caps.timingCaps, tLarxClock::kInput, _request.rate, ratio);
  // The filter delay is divided by the rate and scaled to microseconds: a delay of 64 at 102400
  // scans a second gives 625.
  divider.settleTime = static_cast<u32>(std::round(1e6 * converter.converterFilterDelay / _request.rate));
  divider.syncSettleTime = 100'000;
}

}  // namespace nHost
