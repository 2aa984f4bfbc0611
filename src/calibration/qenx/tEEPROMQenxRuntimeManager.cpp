#include "calibration/qenx/tEEPROMQenxRuntimeManager.h"

#include "core/names.h"
#include "core/tSSTimeAbsolute.h"
#include "core/textFields.h"
#include "primitives/qenx/tEEPROMCalMapQenx.h"
#include "settings/tEEPROMQenxPrimitiveSettings.h"

namespace nKTVIBR100 {
namespace {

constexpr u8 kLastDay = 31;
constexpr u8 kLastMonth = 12;
constexpr u16 kFirstYear = 2000;
constexpr u16 kLastYear = 2050;

// The start of 1970, which is too early to pass for the time of a calibration.
u64 neverCalibrated(tStatus2& status) {
  using tTime = tSSTimeAbsolute;
  return tTime(0, tTime::tEpoch::k1970, tTime::tUnit::kSeconds, &status.code())
      .toCount(tTime::tUnit::kSeconds, tTime::tRounding::kNearest, &status.code());
}

}  // namespace

void tEEPROMQenxRuntimeManager::addPrimitive(tStatus2& status) {
  add<tEEPROMQenxPrimitiveSettings>(kEEPROMQenxName, status);
}

void tEEPROMQenxRuntimeManager::writeU64(u32 address, u64 value, tStatus2& status) {
  for (const u8 byte : toLittleEndian(value)) writeU8(address++, byte, status);
}

void tEEPROMQenxRuntimeManager::upgradeFormat(tStatus2& status) {
  using tMap = tEEPROMCalMapQenx;
  const tMap areas[] = {tMap(tMap::kWorkingArea), tMap(tMap::kExternalArea)};

  if (readU8(tMap::kFormatVersionAddress, status) == tMap::kFormatVersion) return;
  // Both before the first write: giving up later would leave changed bytes under the old checksum.
  for (const tMap& area : areas) {
    if (!isPlausibleDate(area.getOldDateAddress(), status)) return;
  }

  for (const tMap& area : areas) writeU64(area.getTimestampAddress(), neverCalibrated(status), status);
  writeBlock(tMap::kPasswordAddress, getDefaultPasswordField(), status);
  writeBlock(tMap::kFactoryPasswordAddress, getDefaultSecondPasswordField(), status);
  for (const tMap& area : areas) writeU32(area.getTemperatureAddress(), 0, status);
  writeU8(tMap::kFormatVersionAddress, tMap::kFormatVersion, status);
  writeChecksum(kChecksumAddress, status);
}

bool tEEPROMQenxRuntimeManager::isPlausibleDate(u32 address, tStatus2& status) {
  const u8 day = readU8(address, status);
  const u8 month = readU8(address + sizeof day, status);
  const u16 year = readU16(address + sizeof day + sizeof month, status);
  return day <= kLastDay && month <= kLastMonth && year >= kFirstYear && year <= kLastYear;
}

}  // namespace nKTVIBR100
