#include <cmath>

#include "caps/deviceCaps.h"
#include "core/tModuleStatic.h"
#include "primitives/larx/tDividerLarx.h"
#include "settings/tAIAOTimingArbitratorLarxPrimitiveSettings.h"
#include "settings/tAIDividerLarxPrimitiveSettings.h"
#include "settings/tAODividerLarxPrimitiveSettings.h"

namespace nKTVIBR100 {
namespace {

using nKTVIBCAPS100::tAITimingCaps;
using nKTVIBCAPS100::tRange;
using nKTWUL100::tFixedSizeControlParameterBlock;
using nKTZEK100::tReportItem;

constexpr u32 kInputPath = 1;
constexpr u32 kOutputPath = 2;
constexpr u32 kSmallestInputDivider = 2;
constexpr u32 kSmallestOutputDivider = 1;

using nKTVIBCAPS100::kRateTolerance;

// In hertz.
constexpr f64 kCandidateResolution = 0.0001;
constexpr f64 kLowestRate = 1000;

constexpr u32 kPossibleRateUsage = 42;

// Reconciles the rate of the input or the output with the synthesizer that the two share. It has no hardware of its
// own: it drives the synthesizer and the path's divider through their supervisors.
class tAIAOTimingArbitratorLarxPrimitiveSupervisor final
    : public tSupervisorWithSettings<tAIAOTimingArbitratorLarxPrimitiveSupervisor,
                                     tAIAOTimingArbitratorLarxPrimitiveSettings> {
 public:
  // Whatever else an update leaves alone, its identifier names the device whose capabilities initialize reads.
  static constexpr tSupervisorTraits kTraits{
      .intake = tIntake::kMergeExceptIdentifier, .steps = tSteps::kCommitAndUncommit, .restartsOnInitialize = true};

  void control(u32 code, iControlParameterBlock* in, iControlParameterBlock* out, tStatus2& status) override {
    // A link finds both peers or neither, and the capabilities come with a successful initialize.
    if (!require(_dds, kErrorNullPointer, status) || !require(_timing, kErrorNullPointer, status)) return;
    tSupervisorWithSettings::control(code, in, out, status);
    // No uncommit follows a failed commit, and the other path must not stay tied to a word that nobody uses.
    if (code == kControlCommit && !isCommitted()) release(*_dds, status);
  }

  // The two peers clean up for themselves.
  void cleanup(tStatus2& status) override {
    _isCleaningUp = true;
    tSupervisorWithSettings::cleanup(status);
    _isCleaningUp = false;
  }

 private:
  void onInitialize(tStatus2& status) override {
    const nKTVIBCAPS100::tCaps* caps = findCapsOfDevice(settings().resourceIdentifier.get().device, status);
    if (caps == nullptr) return;
    _converter = caps->aiCaps->converter;
    _timing = caps->timingCaps;
  }

  // Every control code is passed on to the two peers, so a peer of another kind, the arbitrator itself above all, could
  // pass it round in a circle.
  void onLink(iPeerLookup& peers, tStatus2& status) override {
    _dds = _divider = nullptr;
    iPrimitiveSupervisor* dds =
        findPeer<tDDSLarxPrimitiveSupervisor>(peers, settings().ddsPrimitiveID.get(), kErrorNullPointer, status);
    iPrimitiveSupervisor* divider =
        findPeer<iPrimitiveSupervisor>(peers, settings().dividerPrimitiveID.get(), kErrorNullPointer, status);
    if (divider != nullptr && !isDivider(*divider)) _origin.raise(status, nKTKLM100::kErrorBadCast);
    if (status.isFatal()) return;
    _dds = dds;
    _divider = divider;
  }

  // The dividers' supervisors are known outside their own files only by the class names that their settings give.
  static bool isDivider(const iPrimitiveSupervisor& peer) {
    i32 own = 0;
    const nKTKLM100::tClass peerClass = peer.getClass(own);
    return peerClass == nKTKLM100::tClass::forName(tAIDividerLarxPrimitiveSettings::kSupervisorClassName, own) ||
           peerClass == nKTKLM100::tClass::forName(tAODividerLarxPrimitiveSettings::kSupervisorClassName, own);
  }

  void onUnlink() override { _dds = _divider = nullptr; }

  void onCommit(tStatus2& status) override {
    const tDDSLarx::tAnswer answer = requestTuningWord(status);
    if (status.isFatal()) return;
    const bool hasToMakeDo = !answer.isApplied && !settings().ddsCommandFlag.get();
    const tDividerRequest request{
        .divider = hasToMakeDo ? rateFromWord(answer.word, status) : settings().clockDivider.get(),
        .writeRegister56 = answer.isApplied,
        .syncAllowed = answer.isApplied,
        .synchronise = answer.isParked};
    tFixedSizeControlParameterBlock in(tDividerRequest::kSize, status);
    request.writeTo(in, status);
    _divider->control(kDividerProgram, &in, nullptr, status);
  }

  void onUncommit(tStatus2& status) override {
    if (_isCleaningUp) return;
    release(*_divider, status);
    release(*_dds, status);
  }

  void onCommand(u32 code, iControlParameterBlock* /*in*/, iControlParameterBlock* /*out*/, tStatus2& status) override {
    if (code == kControlStart || code == kControlStop) _divider->control(code, nullptr, nullptr, status);
  }

  static void release(iPrimitiveSupervisor& peer, tStatus2& status) {
    runAnyway(status, [&](tStatus2& own) {
      peer.control(kControlUncommit, nullptr, nullptr, own);
      if (own.getCode() == nKTWUL100::kErrorResourceGone) own.clear();
    });
  }

  tDDSLarx::tAnswer requestTuningWord(tStatus2& status) {
    tFixedSizeControlParameterBlock in(tDDSLarxPrimitiveSupervisor::kRequestSize, status);
    tFixedSizeControlParameterBlock out(tDDSLarxPrimitiveSupervisor::kAnswerSize, status);
    in.writeU32(settings().ddsTuningWord.get(), status);
    in.writeU8(settings().ddsCommandFlag.get(), status);
    _dds->control(kDDSLarxRequestTuningWord, &in, &out, status);
    return {.isApplied = out.readU8(status) != 0, .isParked = out.readU8(status) != 0, .word = out.readU32(status)};
  }

  // Answers the divider that gives the requested rate from another user's word, or fails with the rates that one could.
  u32 rateFromWord(u32 word, tStatus2& status) const {
    const u32 path = settings().arbitrationMode.get();
    const f64 wanted = settings().requestedRate.get();
    u32 divider = settings().clockDivider.get();
    bool fits = !std::isnan(wanted);
    if (path == kInputPath || path == kOutputPath) {
      const bool isInput = path == kInputPath;
      const u32 filterFactor = (isInput ? settings().aiRateFactor : settings().aoRateFactor).get();
      const f64 clocksPerSample = static_cast<f64>(settings().rateFactor.get()) * filterFactor;
      fits = wanted > 0 && clocksPerSample > 0;
      if (fits) {
        const f64 ideal = std::floor(rateOf(word, clocksPerSample * wanted) + 0.5);
        const f64 limit = std::min<f64>(ideal, largestDivider(isInput));
        divider = isInput ? kSmallestInputDivider : kSmallestOutputDivider;
        while (2 * divider <= limit) divider *= 2;
        fits = std::abs(rateOf(word, divider * clocksPerSample) - wanted) < kRateTolerance;
      }
    }
    if (!fits) _origin.raiseWith(status, kErrorRateConflict, findPossibleRates(path, word, status));
    return divider;
  }

  std::vector<tReportItem> findPossibleRates(u32 path, u32 word, tStatus2& status) const {
    std::vector<tReportItem> rates;
    // Each factor serves one window of rates, which leaves its lower end to the next slower factor, if there is one.
    const auto collect = [&](u32 clocksPerSample, tRange window, bool isSlowest) {
      const bool isInput = path == kInputPath;
      for (u32 divider = isInput ? kSmallestInputDivider : kSmallestOutputDivider; divider <= largestDivider(isInput);
           divider *= 2) {
        const f64 rate = rateOf(word, divider * clocksPerSample);
        const bool isInside = rate - window.minimum > kRateTolerance && rate - window.maximum <= kRateTolerance;
        if (isInside || (isSlowest && std::abs(rate - kLowestRate) < kRateTolerance)) {
          const tReportItem item{kPossibleRateUsage, std::floor(rate / kCandidateResolution) * kCandidateResolution};
          rates.push_back(item);
        }
      }
    };

    if (path == kInputPath) {
      const u32 largest = _converter->arbitratorRatioA;
      for (u32 ratio = _converter->kernelRatio; ratio <= largest; ratio *= 2) {
        collect(ratio, _timing->aiTiming->getAITimingRange(_converter, ratio, status), ratio == largest);
      }
    } else if (path == kOutputPath && _timing->aoTiming != nullptr) {
      const u32 largest = _timing->aoTiming->arbitratorWord;
      for (u32 factor = 1; factor <= largest; factor *= 2) {
        collect(_timing->aoTiming->outputWordA * factor,
                tAITimingCaps::getSampleRateRangeForOversampling(factor, status), factor == largest);
      }
    }
    return rates;
  }

  f64 rateOf(u32 word, f64 divisor) const { return word / (divisor * _timing->ddsTuningWordsPerHz); }

  u32 largestDivider(bool isInput) const {
    if (isInput) return _timing->aiTiming->maxClockDivider;
    return _timing->aoTiming != nullptr ? _timing->aoTiming->maxClockDivider : 0;
  }

  const nKTVIBCAPS100::tConverterCaps* _converter = nullptr;
  const nKTVIBCAPS100::tTimingCaps* _timing = nullptr;
  iPrimitiveSupervisor* _dds = nullptr;
  iPrimitiveSupervisor* _divider = nullptr;
  bool _isCleaningUp = false;
};

tRegistered<tAIAOTimingArbitratorLarxPrimitiveSupervisor> registration;

}  // namespace
}  // namespace nKTVIBR100
