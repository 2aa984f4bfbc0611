/*
 * Serves reads and writes from a copy in memory of the working area, bytes 44 to 255, and passes
 * the rest to the chip through tSerialEEPROM. fetch and writeBlock split an access by asking
 * shadowOf for the part that the copy holds, and remember is the one place that changes the copy.
 * Constants written unforced stay in the copy until commitShadowRegion or a forced write sends
 * them to the chip.
 */
#include "primitives/larx/tEEPROMLarx.h"

#include <algorithm>

namespace nKTVIBR100 {
namespace {

constexpr tOrigin kOrigin{kComponentName, "tEEPROMLarx"};

constexpr u32 kShadowEnd = tEEPROMLarx::kShadowStart + tEEPROMLarx::kShadowSize;

}  // namespace

tEEPROMLarx::tEEPROMLarx(iSerialLines* lines, bool* isValid, tStatus2& status)
    : tSerialEEPROM(*lines, tEEPROMCalMapLarx::kEEPROMSize, kOrigin) {
  reloadShadow(status);
  *isValid = hasValidChecksum();
}

void tEEPROMLarx::fetch(u32 address, std::span<u8> bytes, bool forced, tStatus2& status) {
  if (!accept(address, bytes.size(), status)) return;
  const auto shadow = shadowOf(address, bytes.size());
  if (forced || shadow.empty()) return tSerialEEPROM::fetch(address, bytes, forced, status);
  std::copy(shadow.begin(), shadow.end(), bytes.begin());
  // An unforced read of 20 bytes at 250 takes 6 from the shadow and the other 14 from the chip at
  // 256.
  if (bytes.size() > shadow.size()) tSerialEEPROM::fetch(kShadowEnd, bytes.subspan(shadow.size()), forced, status);
}

void tEEPROMLarx::readBlock(u32 address, std::span<u8> bytes, bool forced, tStatus2& status) {
  fetch(address, bytes, forced, status);
  if (forced) remember(address, bytes, status);
}

void tEEPROMLarx::writeBlock(u32 address, std::span<const u8> bytes, bool forced, tStatus2& status) {
  if (!accept(address, bytes.size(), status)) return;
  const u32 keptBack = forced ? 0 : static_cast<u32>(shadowOf(address, bytes.size()).size());
  tSerialEEPROM::writeBlock(address + keptBack, bytes.subspan(keptBack), forced, status);
  // A write from below the shadow that runs into it must leave no stale copy there, or a later commit would write the
  // old bytes back over the new ones.
  const u32 beforeShadow =
      address < kShadowStart ? std::min(kShadowStart - address, static_cast<u32>(bytes.size())) : 0;
  // Ten bytes written at 40 skip 4 and set the first 6 of the shadow. Nothing is set if the status
  // is fatal after the chip write.
  remember(address + beforeShadow, bytes.subspan(beforeShadow), status);
}

void tEEPROMLarx::copyShadow(std::span<u8> buffer, tStatus2& status) {
  fetch(kShadowStart, buffer, kNotForced, status);
}

void tEEPROMLarx::commitShadowRegion(u32 base, u32 offset, u32 length, tStatus2& status) {
  // The sum is taken in 64 bits, because in 32 a large offset could wrap round and pass the check.
  if (u64{offset} + length > kShadowSize) kOrigin.raise(status, kErrorBadParameter);
  if (!accept(u64{base} + offset, length, status)) return;
  // The write may land in the shadow itself.
  const tShadow source = _shadow;
  writeBlock(base + offset, std::span(source).subspan(offset, length), kForced, status);
}

void tEEPROMLarx::reloadShadow(tStatus2& status) {
  // readBlock copies into the shadow only after a success, so a failed reload keeps the old bytes.
  tShadow fresh{};
  readBlock(kShadowStart, fresh, kForced, status);
}

std::span<u8> tEEPROMLarx::shadowOf(u32 address, std::size_t count) {
  if (address < kShadowStart || address >= kShadowEnd) return {};
  return std::span(_shadow).subspan(address - kShadowStart, std::min<std::size_t>(count, kShadowEnd - address));
}

void tEEPROMLarx::remember(u32 address, std::span<const u8> bytes, const tStatus2& status) {
  if (status.isFatal()) return;
  const auto shadow = shadowOf(address, bytes.size());
  std::copy_n(bytes.begin(), shadow.size(), shadow.begin());
}

}  // namespace nKTVIBR100
