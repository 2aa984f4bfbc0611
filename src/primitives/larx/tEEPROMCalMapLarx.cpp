/*
 * Works out where a calibration constant lies in the EEPROM, from the start of the selected area,
 * the channel's block and the place of the range code in its table.
 */
#include "primitives/larx/tEEPROMCalMapLarx.h"

#include <algorithm>
#include <span>

namespace nKTVIBR100 {
namespace {

constexpr tOrigin kOrigin{kComponentName, "tEEPROMCalMapLarx"};

// In the order of their constants.
constexpr u32 kAIRangeCodes[] = {3, 4, 5, 6, 7, 8};
constexpr u32 kAORangeCodes[] = {1, 3, 5};

static_assert(2 * sizeof kAIRangeCodes == tEEPROMCalMapLarx::kAIChannelSize);
static_assert(2 * sizeof kAORangeCodes == tEEPROMCalMapLarx::kAOChannelSize);

}  // namespace

u32 tEEPROMCalMapLarx::getConstantAddress(u32 direction, u32 kind, u32 channel, u32 rangeCode, tStatus2& status) const {
  using tCodes = std::span<const u32>;
  const bool isInput = direction == kInput;
  const tCodes codes = isInput ? tCodes(kAIRangeCodes) : tCodes(kAORangeCodes);
  const auto range = std::find(codes.begin(), codes.end(), rangeCode);
  if (direction > kOutput || range == codes.end() || kind > kOffset) kOrigin.raise(status, kErrorUnexpected);
  if (status.isFatal()) return 0;

  const u32 channelStart =
      isInput ? kAIConstantsOffset + channel * kAIChannelSize : kAOConstantsOffset + channel * kAOChannelSize;
  // With the working area at 44, kind 1 of output channel 1 with range code 3 has position 1 * 3 +
  // 1 = 4, so the address is 44 + 116 + 24 + 16 = 200.
  const std::size_t position = kind * codes.size() + (range - codes.begin());
  return _base + channelStart + static_cast<u32>(position * sizeof(u32));
}

}  // namespace nKTVIBR100
