/*
 * Configures and runs a waveform on one output of a Larx board. The constructor checks the output,
 * adds and links the primitives, and derives the interpolation, clock and pass settings from the
 * request. generate then commits, fills the stream, starts, waits, stops and uncommits; the
 * request keeps the waveform, so that write can be called again for another run.
 */
#include "host/tLarxGeneration.h"

#include <algorithm>
#include <cmath>

#include "core/controlCodes.h"
#include "platform/streams/streamSupervisors.h"

namespace nHost {
namespace {

constexpr u32 kTimeoutMilliseconds = 1000;

// A sample is a 24-bit code in the top of its word. The codes reach a quarter beyond the range.
i32 toSample(f64 volts, tOutputRange range) {
  // The range codes rise with the voltage while getOutputRange is indexed the other way round, so
  // kOutput10Volts becomes 0 and kOutput100Millivolts becomes 2.
  const f64 fullScale = 1.25 * nKTVIBCAPS100::getOutputRange(kOutput10Volts - range).maximum;
  // With a full scale of 12.5 V, 5 V gives 0.4 * 2^23, or 3355443 when rounded. The upper clamp
  // stops one code short of 2^23 because 2^23 * 256 would overflow an i32.
  return static_cast<i32>(std::lround(std::clamp(volts / fullScale * 0x1p23, -0x1p23, 0x1p23 - 1))) * 256;
}

}  // namespace

tLarxGeneration::tLarxGeneration(const tGUID& device, const nKTVIBCAPS100::tCaps& caps, tGenerationRequest request,
                                 tStatus2& status)
    : tTask(device, status), _request(std::move(request)) {
  if (caps.aoCaps == nullptr || _request.output >= caps.aoCaps->aoChannelCount) status.setCode(kErrorNoSuchChannel);
  // Leaves before aoCaps is dereferenced below, as it may be null here.
  if (status.isFatal()) return;
  addPrimitives(status);

  const u32 outputCount = caps.aoCaps->aoChannelCount;
  tChannelList enables(outputCount, 0);
  tChannelList ranges(outputCount, kOutput10Volts);
  enables[_request.output] = 1;
  ranges[_request.output] = _request.range;
  channels.outputEnables = enables;
  channels.rangeCodes = ranges;
  channels.stopRangeCodes = ranges;
  channels.startOutputFieldB = tChannelList(outputCount, 0);
  channels.stopOutputFieldB = tChannelList(outputCount, 0);
  channels.outputFieldC = tChannelList(outputCount, 1);

  // The FPGA interpolates a slow waveform up to the converter's pace.
  const auto& timing = *caps.timingCaps->aoTiming;
  // Doubles while the interpolated rate stays within maxRate: 50000 updates a second under a
  // maxRate of 204800 give a factor of 4, as 8 would need 400000. arbitratorWord bounds the factor
  // as well.
  u32 factor = 1;
  while (factor < timing.arbitratorWord && 2 * factor * _request.rate <= timing.maxRate) factor *= 2;
  interpolation.interpolationFactor = factor;
  dac.register40Value = 0;
  dac.dacOversamplingRatio = timing.outputWordA;
  clock.setRate(*caps.timingCaps, tLarxClock::kOutput, _request.rate, timing.outputWordA, factor);
  divider.syncSettleTime = 1000;

  const auto length = static_cast<u32>(_request.waveform.size());
  const bool isContinuous = _request.passCount == 0;
  controller.firstPassLength = length;
  controller.passLength = length;
  // A pass count of 0 is not handed on: a continuous generation is set to one pass and marked by
  // index25Bit1, while its totalScans comes out as 0.
  controller.passCount = isContinuous ? 1 : _request.passCount;
  controller.index25Bit1 = isContinuous;
  events.disableDoneInterrupt = isContinuous;
  stream.bufferSize = length;
  // Widened before multiplying, so that a long waveform with many passes does not wrap at 32 bits.
  stream.totalScans = u64{length} * _request.passCount;
}

void tLarxGeneration::addPrimitives(tStatus2& status) {
  add(dac, kDACConfigLarAName, status);
  add(interpolation, kAOInterpolationFilterLarAName, status);
  add(channels, kAOChannelConfigLarxName, status);
  clock.addTo(*this, divider, kAODividerLarxName, status);
  controller.eventGeneratorPrimitiveID = add(events, kAOEventGeneratorName, status);
  add(controller, kAOControllerName, status);

  coordinator.tapID = add(tap, status);
  controller.dmaTransferCoordinatorPrimitiveID = add(coordinator, status);
  add(stream, status);
  stream.kernelStreamID = add(kernelStream, status);
  coordinator.kernelStreamID = stream.kernelStreamID.get();
  coordinator.direction = nKTJOX100::kTransferOutput;
  tap.device = _device;

  _startOrder = {&stream, &coordinator, &tap, &channels, &clock.arbitrator, &controller};
}

nKTFEN100::iBufferOutputStreamWriter* tLarxGeneration::findWriter(tStatus2& status) const {
  auto* sink = findSupervisor<nKTFEN100::iBufferOutputStreamPrimitiveSupervisor>(stream, status);
  return sink != nullptr ? sink->getWriter(status) : nullptr;
}

void tLarxGeneration::write(tStatus2& status) {
  std::vector<i32> samples;
  for (const f64 volts : _request.waveform) samples.push_back(toSample(volts, _request.range));
  const auto count = static_cast<u32>(samples.size());
  nKTRUZ110::tArrayReader source(samples.data(), count * sizeof(i32));
  if (auto* writer = findWriter(status)) writer->write(count, kTimeoutMilliseconds, source, status);
}

void tLarxGeneration::waitUntilDone(tStatus2& status) {
  // totalScans is 0 for a continuous generation, so the timeout suits finite ones only. 512
  // updates at 102400 a second last 5 ms and get 1010 ms.
  const f64 seconds = static_cast<f64>(stream.totalScans.get()) / _request.rate;
  if (auto* writer = findWriter(status)) {
    writer->waitUntilDone(kTimeoutMilliseconds + static_cast<u32>(2000 * seconds), status);
  }
}

u64 tLarxGeneration::readPosition(tStatus2& status) {
  // The answer is three 32-bit words, which must be read in this order: low half, high half,
  // status code.
  nKTWUL100::tFixedSizeControlParameterBlock answer(sizeof(u64) + sizeof(i32), status);
  control(controller, kAOControllerReadPosition, status, nullptr, &answer);
  const u64 low = answer.readU32(status);
  const u64 high = answer.readU32(status);
  status.setCode(static_cast<i32>(answer.readU32(status)));
  return high << 32 | low;
}

void tLarxGeneration::generate(tStatus2& status) {
  if (status.isFatal()) return;
  commit(status);
  // Filled between commit and start, so that the output has data from its first update.
  write(status);
  start(status);
  waitUntilDone(status);
  stop(status);
  uncommit(status);
}

}  // namespace nHost
