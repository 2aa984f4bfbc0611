/*
 * Wires up the primitives that time a finite acquisition and carry its samples to memory, then
 * runs it. addDataPath links the settings through the identifiers that add returns and sets the
 * start order; acquire goes from commit to uncommit, with read waiting for the samples in between.
 */
#include "host/tAcquisition.h"

#include <algorithm>

#include "core/names.h"
#include "platform/streams/streamSupervisors.h"

namespace nHost {

void tAcquisition::addDataPath(tStatus2& status) {
  add(controller, kAIControllerName, status);
  controller.eventGeneratorPrimitiveID = add(events, kAIEventGeneratorName, status);
  coordinator.tapID = add(tap, status);
  controller.dmaTransferCoordinatorPrimitiveID = add(coordinator, status);
  add(stream, status);
  stream.kernelStreamID = add(kernelStream, status);
  coordinator.kernelStreamID = stream.kernelStreamID.get();

  controller.timingParameter = _request.scanCount;
  // The start waits on this timer until the clock has settled.
  controller.waitTimer = tTimerIdentifier(_device, kAISubsystemTimerName, 0);
  // Two scan periods in microseconds, rounded down: 19 at 102400 scans a second.
  events.completionDelay = static_cast<u32>(2e6 / _request.rate);
  tap.device = _device;
  stream.channelCount = static_cast<u32>(_request.channels.size());
  stream.totalScans = _request.scanCount;

  // The samples' way into memory is listed ahead of the controller, which does the timing.
  _startOrder = {&stream, &coordinator, &tap, &controller};
}

tChannelList tAcquisition::listEnables(u32 channelCount) const {
  tChannelList enables(channelCount);
  for (u32 channel = 0; channel < channelCount; ++channel) {
    // binary_search needs the channels in ascending order; otherwise requested ones may be missed.
    enables[channel] = std::binary_search(_request.channels.begin(), _request.channels.end(), channel);
  }
  return enables;
}

std::vector<i32> tAcquisition::read(tStatus2& status) {
  auto* source = findSupervisor<nKTFEN100::iBufferInputStreamPrimitiveSupervisor>(stream, status);
  auto* reader = source != nullptr ? source->getReader(status) : nullptr;
  if (reader == nullptr) return {};

  std::vector<i32> samples(_request.scanCount * _request.channels.size());
  nKTRUZ110::tArrayWriter sink(samples.data(), static_cast<u32>(samples.size() * sizeof(i32)));
  // A second plus twice the nominal duration: 10240 scans at 102400 a second get 1200 ms.
  const auto timeoutMilliseconds = static_cast<u32>(1000 + 2000.0 * _request.scanCount / _request.rate);
  // A short read shrinks the buffer to the scans that arrived, so the zeros it was filled with do
  // not pass for samples.
  samples.resize(reader->read(_request.scanCount, timeoutMilliseconds, sink, status) * _request.channels.size());
  return samples;
}

std::vector<i32> tAcquisition::acquire(tStatus2& status) {
  if (status.isFatal()) return {};
  commit(status);
  start(status);
  std::vector<i32> samples = read(status);
  stop(status);
  uncommit(status);
  return samples;
}

}  // namespace nHost
