#include "calibration/tAIRuntimeManager.h"

#include <cmath>

#include "core/controlCodes.h"
#include "core/conversions.h"
#include "core/names.h"
#include "platform/streams/streamSupervisors.h"

namespace nKTVIBR100 {
namespace {

using nKTFEN100::tNetworkProxyPrimitiveSettings;
using nKTWUL100::kControlCommit;
using nKTWUL100::kControlStart;
using nKTWUL100::kControlStop;
using nKTWUL100::kControlUncommit;

constexpr f64 kMicrosecondsPerSecond = 1e6;
constexpr f64 kMillisecondsPerSecond = 1e3;
constexpr u64 kEighthOfSettlingTime = 125000;  // microseconds
constexpr f64 kCompletionDelaySamples = 2;
constexpr f64 kTimeoutFactor = 2;  // times the length of the acquisition
constexpr u32 kInitialBufferSize = 100;
constexpr u32 kTransferWidthIndex = 1;

}  // namespace

tAIRuntimeManager::tAIRuntimeManager(const char* file, std::string hostName, const tGUID& device,
                                     const nKTVIBCAPS100::tCaps* caps, bool externalCalibration, tStatus2& status)
    : tMeasurementRuntime(file, std::move(hostName), device, caps),
      _channelCount(caps != nullptr ? caps->aiCaps->aiChannelCount : 0),
      _externalCalibration(externalCalibration) {
  if (caps == nullptr) _origin.raise(status, kErrorOutOfMemory);
  enlist(_eventGenerator, kAIEventGeneratorName);
  enlist(_controller, kAIControllerName);
}

void tAIRuntimeManager::completeChain(const tPrimitive& converter, tPrimitives others) {
  _converter = &converter;
  _afterConverter = std::move(others);
  enlistStream({_userStream, _kernelStream,
                tNetworkProxyPrimitiveSettings::getBufferInputStreamNetworkDispatcherPrimitiveSupervisorClassName(),
                tNetworkProxyPrimitiveSettings::getBufferInputStreamNetworkProxyPrimitiveSupervisorClassName()});
}

void tAIRuntimeManager::buildRuntimeSpecification(tStatus2& status) {
  forgetTiming();

  _controller.eventGeneratorPrimitiveID = idOf(_eventGenerator);
  _controller.dmaTransferCoordinatorPrimitiveID = idOf(_coordinator);
  _controller.notifyTransferComplete = 1;
  _controller.reserved11 = 0;
  _controller.reportErrors = 1;
  _controller.acquisitionCount = 0;
  _controller.waitTimer = {_device, kAISubsystemTimerName, 0};
  specifyConverterChain();

  _userStream.bufferSize = _coordinator.bufferSize = kInitialBufferSize;
  _userStream.totalScans = kInitialBufferSize;
  _dmaConfiguration.setTransferWidth(kTransferWidthIndex, status);
  connectStream(_userStream, _kernelStream,
                std::string("nKTVIBR::") + _origin.file + "::", _caps->aiCaps->bytesPerSample, status);
}

bool tAIRuntimeManager::accepts(u32 channel, f64 sampleRate, tStatus2& status) const {
  if (!isPrepared(status)) return false;
  if (channel >= _channelCount || !std::isfinite(sampleRate) || sampleRate <= 0) {
    _origin.raise(status, kErrorBadParameter);
  }
  return status.isNotFatal();
}

void tAIRuntimeManager::configureTiming(f64 sampleRate, u32 sampleCount, tStatus2& status) {
  if (std::exchange(_sampleRate, sampleRate) != sampleRate) changeRate(sampleRate, status);
  if (std::exchange(_sampleCount, sampleCount) != sampleCount) changeCount(sampleCount, status);
  if (status.isFatal()) forgetTiming();
}

void tAIRuntimeManager::forgetTiming() {
  _sampleRate = 0;
  _sampleCount = 0;
}

void tAIRuntimeManager::changeCompletionDelay(f64 sampleRate, tStatus2& status) {
  _eventGenerator.completionDelay = truncateTo<u32>(kCompletionDelaySamples * kMicrosecondsPerSecond / sampleRate);
  update(_eventGenerator, true, status);
}

void tAIRuntimeManager::changeCount(u32 sampleCount, tStatus2& status) {
  _controller.timingParameter = sampleCount;
  update(_controller, true, status);

  _userStream.bufferSize = sampleCount;
  _userStream.totalScans = sampleCount;
  update(_userStream, true, status);

  const u32 bytesPerSample = _caps->aiCaps->bytesPerSample;
  if (bytesPerSample == 0) return _origin.raise(status, kErrorUnexpected);
  _dmaConfiguration.set(nKTJOX100::tDMAConfigParamBlock::kMemoryWordBytes, bytesPerSample, status);
  _tap.configuration = _dmaConfiguration;
  update(_tap, true, status);

  _coordinator.blockSize = sampleCount / bytesPerSample;
  _coordinator.totalScans = sampleCount;
  _coordinator.bufferSize = sampleCount;
  update(_coordinator, true, status);
}

u32 tAIRuntimeManager::getFilterDelay(f64 sampleRate) const {
  return truncateTo<u32>(_caps->aiCaps->converter->converterFilterDelay / sampleRate * kMicrosecondsPerSecond + 0.5);
}

void tAIRuntimeManager::read(std::span<i32> samples, tStatus2& status) {
  if (!isPrepared(status)) return;
  if (_sampleCount == 0) return _origin.raise(status, kErrorUnexpected);
  if (samples.size() < _sampleCount) return _origin.raise(status, kErrorBadParameter);

  applyChanges(status);
  if (status.isFatal()) return forgetTiming();
  auto* stream = checkedCast<nKTFEN100::iBufferInputStreamPrimitiveSupervisor>(findStream(status), status.code());
  auto* reader = stream != nullptr ? stream->getReader(status) : nullptr;
  if (reader == nullptr) return _origin.raise(status, kErrorNullPointer);

  start(status);
  if (status.isNotFatal()) {
    const auto timeout = truncateTo<u32>(_sampleCount / _sampleRate * (kTimeoutFactor * kMillisecondsPerSecond));
    nKTRUZ110::tArrayWriter sink(samples.data(), static_cast<u32>(samples.first(_sampleCount).size_bytes()));
    if (reader->read(_sampleCount, timeout, sink, status) != _sampleCount) _origin.raise(status, kErrorUnexpected);
  }
  stop(status);
}

void tAIRuntimeManager::start(tStatus2& status) {
  request(kControlCommit, {_converter}, status);
  synchronize(status);
  request(kControlCommit, _afterConverter, status);
  request(_externalCalibration ? u32{kAIControllerForcedCommit} : kControlCommit, {&_controller}, status);
  request(kControlCommit, {&_eventGenerator, &_tap, &_coordinator, &_userStream, &_kernelStream}, status);
  waitNineEighths(kEighthOfSettlingTime, kMicroseconds);
  request(kControlStart, {&_userStream, &_coordinator, &_tap, &_controller}, status);
}

void tAIRuntimeManager::stop(tStatus2& status) {
  requestAnyway(kControlStop, {&_controller, &_tap, &_coordinator, &_userStream}, status);
  requestAnyway(kControlUncommit, {&_kernelStream, &_userStream, &_coordinator, &_tap, &_eventGenerator, &_controller},
                status);
  requestAnyway(kControlUncommit, {_afterConverter.rbegin(), _afterConverter.rend()}, status);
  requestAnyway(kControlUncommit, {_converter}, status);
}

}  // namespace nKTVIBR100
