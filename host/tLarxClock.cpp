/*
 * Derives a Larx board's DDS frequency and clock divider from a sample rate and leaves them in the
 * settings.
 */
#include "host/tLarxClock.h"

#include <cmath>

namespace nHost {

void tLarxClock::setRate(const nKTVIBCAPS100::tTimingCaps& caps, tPath path, f64 rate, u32 ratio, u32 interpolation) {
  // The DDS runs as fast as it may.
  const f64 converterHertz = rate * ratio * interpolation;
  const u32 largestDivider = path == kInput ? caps.aiTiming->maxClockDivider : caps.aoTiming->maxClockDivider;
  // Doubles while the DDS stays within dividerClock and the divider within its maximum. An input
  // that needs 10 MHz under a limit of 100 MHz goes from 2 to 8, for 80 MHz, as 16 would take 160
  // MHz.
  u32 divider = path == kInput ? 2 : 1;
  while (divider < largestDivider && 2 * divider * converterHertz <= caps.dividerClock) divider *= 2;
  const f64 ddsHertz = divider * converterHertz;

  constexpr f64 kHertzPerRegister61Step = 1.68e6;
  dds.register61Field = 2 * static_cast<u32>(std::ceil(ddsHertz / kHertzPerRegister61Step));
  arbitrator.ddsTuningWord = static_cast<u32>(std::ceil(ddsHertz * caps.ddsTuningWordsPerHz));
  arbitrator.clockDivider = divider;
  arbitrator.arbitrationMode = path;
  arbitrator.requestedRate = rate;
  arbitrator.rateFactor = ratio;
  arbitrator.aoRateFactor = interpolation;
}

}  // namespace nHost
