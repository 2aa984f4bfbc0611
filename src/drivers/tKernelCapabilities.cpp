#include "drivers/tKernelCapabilities.h"

namespace nKTVIBR100 {
namespace {

constexpr tOrigin kOrigin{kComponentName, "tKernelCapabilities"};
constexpr u32 kNoSize = 0xFFFFFFFF;
// The name's length word, five words, two bytes and one to spare.
constexpr u32 kSizeWithoutName = 27;

}  // namespace

u32 tKernelCapabilities::fillFromCaps(const nKTVIBCAPS100::tCaps* caps, tStatus2& status) {
  if (caps == nullptr) kOrigin.raise(status, kErrorNullPointer);
  if (caps == nullptr || status.isFatal()) return kNoSize;

  const auto* ai = caps->aiCaps;
  const auto* timing = caps->timingCaps;
  registrarClassName = caps->registrarAdaptorClassName;
  aoChannelCount = caps->aoCaps != nullptr ? caps->aoCaps->aoChannelCount : 0;
  if (ai != nullptr) {
    aiChannelCount = ai->aiChannelCount;
    converterRatio = ai->converter->kernelRatio;
  }
  if (timing != nullptr) {
    ddsWord = timing->kernelTimingWord;
    aiDivider = timing->aiTiming->kernelTimingByte;
    if (timing->aoTiming != nullptr) aoDivider = timing->aoTiming->kernelTimingByte;
    if (ai != nullptr) settleTime = computeSettleTimeMicroseconds(*ai->converter, timing->aiTiming->kernelMaxRate);
  }
  return static_cast<u32>(registrarClassName.size()) + kSizeWithoutName;
}

void tKernelCapabilities::writeExternal(iControlParameterBlock& block, tStatus2& status) const {
  block.writeString(registrarClassName, status);
  for (const u32 word : {aiChannelCount, aoChannelCount, ddsWord, converterRatio, settleTime}) {
    block.writeU32(word, status);
  }
  for (const u8 byte : {aiDivider, aoDivider}) block.writeU8(byte, status);
}

void tKernelCapabilities::readExternal(iControlParameterBlock& block, tStatus2& status) {
  if (status.isFatal()) return;
  registrarClassName = block.readString(status);
  for (u32* word : {&aiChannelCount, &aoChannelCount, &ddsWord, &converterRatio, &settleTime}) {
    *word = block.readU32(status);
  }
  for (u8* byte : {&aiDivider, &aoDivider}) *byte = block.readU8(status);
}

}  // namespace nKTVIBR100
