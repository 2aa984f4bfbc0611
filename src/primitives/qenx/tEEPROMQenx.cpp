#include "primitives/qenx/tEEPROMQenx.h"

#include "core/textFields.h"
#include "primitives/qenx/tEEPROMCalMapQenx.h"

namespace nKTVIBR100 {
namespace {

using tMap = tEEPROMCalMapQenx;

constexpr tOrigin kOrigin{kComponentName, "tEEPROMQenx"};

// Formats up to this one are left to the software that wrote them.
constexpr u8 kNewestPlausibleFormat = 10;

}  // namespace

tEEPROMQenx::tEEPROMQenx(iSerialLines* lines, bool* isValid, tStatus2& status)
    : tSerialEEPROM(*lines, tMap::kEEPROMSize, kOrigin) {
  *isValid = hasValidChecksum();
  if (!*isValid) return;
  const u8 format = readFormatByte(status);
  if (format < tMap::kFormatVersion || format > kNewestPlausibleFormat) formatDefaults(status);
}

u8 tEEPROMQenx::readFormatByte(tStatus2& status) { return readU8(tMap::kFormatVersionAddress, kForced, status); }

void tEEPROMQenx::formatDefaults(tStatus2& status) {
  const tMap areas[] = {tMap(tMap::kWorkingArea), tMap(tMap::kExternalArea)};
  writeBlock(tMap::kPasswordAddress, getDefaultPasswordField(), kForced, status);
  writeBlock(tMap::kFactoryPasswordAddress, getDefaultSecondPasswordField(), kForced, status);
  for (const tMap& area : areas) {
    writeU32(area.getTimestampAddress(), 0, kForced, status);
    writeU32(area.getTimestampAddress() + sizeof(u32), 0, kForced, status);
  }
  for (const tMap& area : areas) writeU32(area.getTemperatureAddress(), 0, kForced, status);
  writeU8(tMap::kFormatVersionAddress, tMap::kFormatVersion, kForced, status);
  writeChecksum(kChecksumAddress, status);
}

}  // namespace nKTVIBR100
