#pragma once

#include <array>

#include "primitives/larx/tEEPROMCalMapLarx.h"
#include "primitives/shared/tSerialEEPROM.h"

namespace nKTVIBR100 {

// Keeps a shadow of the working area, in which a calibration tries its constants before it stores them. An access that
// starts in the shadow stays there unless it is forced; whatever runs past the shadow's end goes to the chip. One that
// starts elsewhere goes to the chip, and a write of that kind sets the shadow's copies of the bytes that it covers.
class tEEPROMLarx final : public tSerialEEPROM {
 public:
  static constexpr u32 kShadowStart = tEEPROMCalMapLarx::kWorkingAreaBase;
  static constexpr u32 kShadowSize = tEEPROMCalMapLarx::kAreaSize;

  // Borrows the lines. Loads the shadow, and tells whether the checksum is right.
  tEEPROMLarx(iSerialLines* lines, bool* isValid, tStatus2& status);

  // Forced, these bring the shadow into line with the chip. A forced read of a single value does not.
  void readBlock(u32 address, std::span<u8> bytes, bool forced, tStatus2& status) override;
  void writeBlock(u32 address, std::span<const u8> bytes, bool forced, tStatus2& status) override;

  // The buffer has kShadowSize bytes.
  void copyShadow(std::span<u8> buffer, tStatus2& status);
  // Writes a part of the shadow to the chip, into the area that starts at the base.
  void commitShadowRegion(u32 base, u32 offset, u32 length, tStatus2& status);
  void reloadShadow(tStatus2& status);

 private:
  using tShadow = std::array<u8, kShadowSize>;

  void fetch(u32 address, std::span<u8> bytes, bool forced, tStatus2& status) override;
  // The shadow's share of an access; empty for one that starts elsewhere.
  std::span<u8> shadowOf(u32 address, std::size_t count);
  void remember(u32 address, std::span<const u8> bytes, const tStatus2& status);

  tShadow _shadow{};
};

}  // namespace nKTVIBR100
