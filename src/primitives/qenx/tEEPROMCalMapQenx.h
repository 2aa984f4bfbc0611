#pragma once

#include "core/iEEPROMCalMap.h"

namespace nKTVIBR100 {

// The 256 bytes of a Qenx EEPROM, in format 4. An area is 8 gains, 8 offsets, the time stamp and the temperature.
class tEEPROMCalMapQenx final : public iEEPROMCalMap {
 public:
  static constexpr u32 kEEPROMSize = 256;
  static constexpr u8 kFormatVersion = 4;

  static constexpr u32 kFormatVersionAddress = 5;
  static constexpr u32 kReferencePointerAddress = 11;     // a u16 that holds kReferenceAddress
  static constexpr u32 kExternalAreaPointerAddress = 23;  // a u16 that holds kExternalAreaBase
  static constexpr u32 kWorkingAreaBase = 32;
  static constexpr u32 kUserInfoAddress = 38;
  static constexpr u32 kPasswordAddress = 130;
  static constexpr u32 kExternalAreaBase = 140;
  static constexpr u32 kReferenceAddress = 162;
  static constexpr u32 kFactoryPasswordAddress = 246;

  // The gains and offsets of one area, from getConstantsStartAddress.
  static constexpr u32 kConstantsSize = 64;
  // The family has the one range, ±10 V.
  static constexpr u32 kRangeCode = 5;

  explicit tEEPROMCalMapQenx(u32 area = kWorkingArea) : _isExternal(area == kExternalArea) {}

  u32 setArea(u32 area) override {
    _isExternal = area == kExternalArea;
    return area;
  }
  // Any kind but kGain is the offset. The direction and the range make no difference.
  u32 getConstantAddress(u32 /*direction*/, u32 kind, u32 channel, u32 /*rangeCode*/, tStatus2& status) const override {
    if (status.isFatal()) return 0;
    return getConstantsStartAddress() + (kind == kGain ? 0 : kConstantsSize / 2) + channel * kWordSize;
  }
  // The family has no trim.
  u32 getTimebaseTrimAddress() const override { return 0; }
  u32 getTimestampAddress() const override { return getConstantsStartAddress() + kConstantsSize; }
  u32 getTemperatureAddress() const override { return getTimestampAddress() + 2 * kWordSize; }
  u32 getPasswordAddress() const override { return kPasswordAddress; }
  u32 getFactoryPasswordAddress() const override { return kFactoryPasswordAddress; }
  u32 getUserInfoAddress() const override { return kUserInfoAddress; }
  u32 getConstantsStartAddress() const override { return _isExternal ? kExternalConstants : kWorkingConstants; }
  u32 getReferenceAddress() const override { return kReferenceAddress; }

  // Formats before 4 have a date here instead of the time stamp: u8 day, u8 month, u16 year.
  u32 getOldDateAddress() const { return _isExternal ? kExternalAreaBase : kWorkingAreaBase; }

 private:
  static constexpr u32 kWordSize = sizeof(u32);
  static constexpr u32 kWorkingConstants = 54;
  static constexpr u32 kExternalConstants = 166;

  bool _isExternal;
};

}  // namespace nKTVIBR100
