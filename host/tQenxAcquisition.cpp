/*
 * Configures an acquisition for a Qenx board, adding its own primitives before the common data
 * path and choosing the oversampling and the DDS tuning from the rate.
 */
#include "host/tQenxAcquisition.h"

#include <cmath>

#include "core/names.h"

namespace nHost {

tQenxAcquisition::tQenxAcquisition(const tGUID& device, const nKTVIBCAPS100::tCaps& caps, tAcquisitionRequest request,
                                   tStatus2& status)
    : tAcquisition(device, std::move(request), status) {
  dds.adcConfigPrimitiveID = add(adc, kADCConfigQenAName, status);
  add(channels, kAIChannelConfigQenAName, status);
  add(dds, kDDSQenAName, status);
  add(trigger, kAnalogHWTriggerQenAName, status);
  addDataPath(status);

  const u32 channelCount = caps.aiCaps->aiChannelCount;
  channels.register1ChannelBits = tChannelList(channelCount, 0);  // none on the calibration source
  channels.register11ChannelBits = listEnables(channelCount);
  channels.register12ChannelBits = tChannelList(channelCount, 1);
  channels.register13ChannelBits = tChannelList(channelCount, 0);

  // The DDS clocks the converters, which oversample.
  const auto& converter = *caps.aiCaps->converter;
  // A rate equal to speedThreshold counts as slow. The ratio and adcSpeedMode must come from the
  // same choice.
  const bool isSlow = _request.rate <= converter.speedThreshold;
  const u32 ratio = isSlow ? converter.ratioAtOrBelowThreshold : converter.ratioAboveThreshold;
  adc.adcSpeedMode = isSlow ? 1 : 0;
  // The DDS runs at ratio times the rate: a ratio of 128 at 102400 asks for 13,107,200 Hz.
  // Rounding up keeps the tuning word from falling below the request.
  dds.tuningWord = static_cast<u32>(std::ceil(ratio * _request.rate * caps.timingCaps->ddsTuningWordsPerHz));
  dds.filterDelay = static_cast<u32>(std::round(1e6 * converter.converterFilterDelay / _request.rate));
  // addDataPath has set waitTimer by now, and the controller and the DDS must name the same timer.
  dds.compositeTimer = controller.waitTimer.get();
  dds.settleTimer = tTimerIdentifier(device, kDDSQenAName, 0);
  dds.resetTimer = tTimerIdentifier(device, kDDSQenAName, 1);
}

}  // namespace nHost
