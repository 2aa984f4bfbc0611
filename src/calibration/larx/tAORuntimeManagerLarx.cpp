#include "calibration/larx/tAORuntimeManagerLarx.h"

#include <algorithm>

#include "calibration/larx/tDDSPlan.h"
#include "core/controlCodes.h"
#include "core/names.h"
#include "platform/streams/streamSupervisors.h"

namespace nKTVIBR100 {
namespace {

using nKTFEN100::tNetworkProxyPrimitiveSettings;
using nKTWUL100::kControlCommit;
using nKTWUL100::kControlStart;
using nKTWUL100::kControlStop;
using nKTWUL100::kControlUncommit;

constexpr u32 kBlockSize = 1024;  // samples
constexpr u32 kBlockBytes = kBlockSize * sizeof(i32);
constexpr u32 kCodeShift = 8;        // a code fills the top 24 bits of a sample
constexpr u32 kWriteTimeout = 5000;  // milliseconds
constexpr f64 kMillisecondsPerSecond = 1000;
constexpr u32 kTransferWidthIndex = 0;

constexpr u32 kTimesTheOutput = 2;  // the arbitration mode
constexpr u32 kSmallestMultiplier = 1;
constexpr u32 kSyncSettleTime = 1000;  // microseconds
constexpr u32 kLargestInterpolation = 128;
constexpr f64 kUninterpolatedRate = 204800;  // each factor serves up to this rate divided by it

struct tDACMode {
  u32 code;
  u32 register40Value;
};
constexpr tDACMode kDACModes[] = {{32, 3}, {64, 0}};

}  // namespace

tAORuntimeManagerLarx::tAORuntimeManagerLarx(const std::string& hostName, const tGUID& device,
                                             const nKTVIBCAPS100::tCaps* caps, bool /*externalCalibration*/,
                                             tStatus2& /*status*/)
    : tMeasurementRuntime("tAORuntimeManagerLarx", hostName, device, caps) {
  enlist(_eventGenerator, kAOEventGeneratorName);
  enlist(_controller, kAOControllerName);
  enlist(_dac, kDACConfigLarAName);
  enlist(_dds, kDDSLarxName);
  enlist(_arbitrator, kAIAOTimingArbitratorLarxName, nKTWUL100::kUserEnvironment);
  enlist(_divider, kAODividerLarxName);
  enlist(_channels, kAOChannelConfigLarxName);
  enlistStream({_userStream, _kernelStream,
                tNetworkProxyPrimitiveSettings::getBufferOutputStreamNetworkDispatcherPrimitiveSupervisorClassName(),
                tNetworkProxyPrimitiveSettings::getBufferOutputStreamNetworkProxyPrimitiveSupervisorClassName()});
}

void tAORuntimeManagerLarx::buildRuntimeSpecification(tStatus2& status) {
  if (_caps->aoCaps == nullptr) return _origin.raise(status, kErrorNullPointer);

  _eventGenerator.disableDoneInterrupt = 0;
  computeAOTiming(status);
  specifyChannels(kDefaultRangeCode, 0);

  _divider.ddsPrimitiveID = idOf(_dds);
  _divider.syncSettleTime = kSyncSettleTime;

  _arbitrator.ddsPrimitiveID = idOf(_dds);
  _arbitrator.dividerPrimitiveID = idOf(_divider);
  _arbitrator.ddsCommandFlag = false;
  _arbitrator.arbitrationMode = kTimesTheOutput;

  _controller.eventGeneratorPrimitiveID = idOf(_eventGenerator);
  _controller.passCount = 1;
  _controller.dmaTransferCoordinatorPrimitiveID = idOf(_coordinator);
  _controller.reserved4 = 2;
  _controller.index25Bit1 = 0;
  _controller.index30Bit14 = 0;
  _controller.index30Bit5 = 1;
  _controller.index30Bit6 = 0;
  _controller.register70Bit3 = _controller.register70Bit4 = _controller.register70Bit5 = 1;
  _controller.firstPassLength = _controller.passLength = kBlockSize / 2;

  _userStream.bufferSize = _coordinator.bufferSize = _coordinator.preloadScans = kBlockSize;
  _userStream.totalScans = kBlockSize;
  _userStream.positionPrimitiveID = idOf(_controller);
  _userStream.positionCommand = kAOControllerReadPosition;
  _coordinator.direction = nKTJOX100::kTransferOutput;
  _dmaConfiguration.set(nKTJOX100::tDMAConfigParamBlock::kMemoryWordBytes, _caps->aoCaps->bytesPerSample, status);
  _dmaConfiguration.setTransferWidth(kTransferWidthIndex, status);
  connectStream(_userStream, _kernelStream, "tAOLarxRuntimeManager", _caps->aoCaps->bytesPerSample, status);
}

void tAORuntimeManagerLarx::specifyChannels(u32 stopRangeCode, u32 stopFieldB) {
  const auto list = [&](u32 value, u32 others) {
    return withEntry(tChannelList(_caps->aoCaps->aoChannelCount, others), _output.channel, value);
  };
  _channels.rangeCodes = list(_output.rangeCode, kDefaultRangeCode);
  _channels.stopRangeCodes = list(stopRangeCode, kDefaultRangeCode);
  _channels.outputEnables = list(1, 0);
  _channels.startOutputFieldB = list(_output.fieldB, 0);
  _channels.stopOutputFieldB = list(stopFieldB, 0);
  _channels.outputFieldC = list(_output.fieldC, 1);
}

u32 tAORuntimeManagerLarx::selectInterpolationFactor(f64 rate) {
  if (isAtMost(rate, 0)) return 1;
  u32 factor = kLargestInterpolation;
  while (factor > 1 && !isAtMost(rate, kUninterpolatedRate / factor)) factor /= 2;
  return factor;
}

void tAORuntimeManagerLarx::computeAOTiming(tStatus2& status) {
  const auto& timing = *_caps->timingCaps->aoTiming;
  const auto* mode = std::find_if(std::begin(kDACModes), std::end(kDACModes),
                                  [&](const tDACMode& each) { return each.code == timing.outputWordB; });
  if (mode == std::end(kDACModes)) return _origin.raise(status, kErrorUnexpected);
  const u32 ratio = timing.outputWordA;
  const u32 factor = selectInterpolationFactor(_output.rate);
  const tDDSPlan plan(factor * ratio * _output.rate, kSmallestMultiplier, timing.maxClockDivider, *_caps->timingCaps);

  _dac.register40Value = mode->register40Value;
  _dac.dacOversamplingRatio = ratio;
  _arbitrator.aoRateFactor = factor;
  _arbitrator.ddsTuningWord = plan.tuningWord;
  _arbitrator.reserved5 = _caps->timingCaps->ddsTuningWordsPerHz;
  _arbitrator.clockDivider = plan.multiplier;
  _arbitrator.reserved11 = timing.maxClockDivider;
  _arbitrator.rateFactor = ratio;
  _arbitrator.requestedRate = _output.rate;
}

void tAORuntimeManagerLarx::outputLevel(u32 channel, i32 code, f64 rate, u32 rangeIndex, u32 fieldCValue,
                                        u32 fieldBValue, tStatus2& status) {
  if (!isPrepared(status)) return;
  const auto& timing = *_caps->timingCaps->aoTiming;
  const bool isRateInWindow = rate >= timing.minRate && rate <= timing.maxRate;
  if (!isRateInWindow || channel >= _caps->aoCaps->aoChannelCount) return _origin.raise(status, kErrorUnexpected);

  _output = {channel, rate, rangeIndex, fieldCValue, fieldBValue};
  configure(status);
  auto* stream = objectCast<nKTFEN100::iBufferOutputStreamPrimitiveSupervisor>(findStream(status));
  if (stream == nullptr) return _origin.raise(status, kErrorUnexpected);
  auto* writer = stream->getWriter(status);
  if (writer == nullptr) return _origin.raise(status, kErrorNullPointer);

  writeAndStart(*writer, code, status);
  stop(status);
}

void tAORuntimeManagerLarx::configure(tStatus2& status) {
  // The level is measured after the stop, which must therefore leave the output as the start set it.
  specifyChannels(_output.rangeCode, _output.fieldB);
  computeAOTiming(status);
  update(_channels, false, status);
  update(_arbitrator, false, status);
  applyChanges(status);
}

void tAORuntimeManagerLarx::writeAndStart(nKTFEN100::iBufferOutputStreamWriter& writer, i32 code, tStatus2& status) {
  synchronize(status);
  tMemBlockReferenceBase block;
  block.allocate(kBlockBytes, 0, alignof(i32), nullptr);
  if (block.getPointer() == nullptr) return _origin.raise(status, kErrorNullPointer);
  std::fill_n(static_cast<i32*>(block.getPointer()), kBlockSize, code << kCodeShift);
  nKTRUZ110::tArrayReader source(block.getPointer(), kBlockBytes);
  writer.write(0, kBlockSize, nKTFEN100::kFromFirstScan, 0, kWriteTimeout, source, status);

  request(kControlCommit, {&_dac, &_channels, &_arbitrator, &_eventGenerator, &_controller}, status);
  request(kControlCommit, {&_tap, &_coordinator, &_userStream, &_kernelStream}, status);
  request(kControlStart, {&_userStream, &_coordinator, &_tap, &_channels, &_arbitrator, &_controller}, status);
  waitNineEighths(truncateTo<u64>(kBlockSize * kMillisecondsPerSecond / _output.rate / 8), kMilliseconds);
}

void tAORuntimeManagerLarx::stop(tStatus2& status) {
  requestAnyway(kControlStop, {&_controller}, status);
  request(kControlStop, {&_arbitrator, &_channels}, status);
  requestAnyway(kControlStop, {&_tap, &_coordinator, &_kernelStream, &_userStream}, status);
  requestAnyway(kControlUncommit, {&_kernelStream, &_userStream, &_coordinator, &_tap}, status);
  // The interrupts go off while the controller still listens.
  requestAnyway(kControlUncommit, {&_eventGenerator, &_controller, &_arbitrator, &_channels, &_dac}, status);
}

}  // namespace nKTVIBR100
