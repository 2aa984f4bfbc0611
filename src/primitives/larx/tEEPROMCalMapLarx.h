#pragma once

#include "core/iEEPROMCalMap.h"

namespace nKTVIBR100 {

// The 512 bytes of a Larx EEPROM.
class tEEPROMCalMapLarx final : public iEEPROMCalMap {
 public:
  static constexpr u32 kEEPROMSize = 512;

  static constexpr u32 kHeaderAddress = 3;  // a u8, 1 after an external calibration
  static constexpr u32 kPasswordAddress = 12;
  static constexpr u32 kFactoryPasswordAddress = 22;
  static constexpr u32 kUserInfoAddress = 32;
  static constexpr u32 kWorkingAreaBase = 44;
  static constexpr u32 kExternalAreaBase = 256;
  static constexpr u32 kSecondReferenceAddress = 504;  // that of channels 2 and 3

  // Within an area. The outputs' constants stand where a four-channel model has those of channels 2 and 3.
  static constexpr u32 kTimestampOffset = 0;
  static constexpr u32 kTemperatureOffset = 8;
  static constexpr u32 kTimebaseTrimOffset = 12;
  static constexpr u32 kReferenceOffset = 16;
  static constexpr u32 kAIConstantsOffset = 20;
  static constexpr u32 kAOConstantsOffset = 116;
  static constexpr u32 kAreaSize = 212;

  // A channel has a gain for each range, then an offset for each.
  static constexpr u32 kAIChannelSize = 48;
  static constexpr u32 kAOChannelSize = 24;

  u32 setArea(u32 area) override {
    _base = area == kExternalArea ? kExternalAreaBase : kWorkingAreaBase;
    return area;
  }
  // The range codes are 3 to 8 for an input and 1, 3 and 5 for an output. An unknown direction, range or kind gives
  // kErrorUnexpected; the channel is not checked.
  u32 getConstantAddress(u32 direction, u32 kind, u32 channel, u32 rangeCode, tStatus2& status) const override;
  u32 getTimebaseTrimAddress() const override { return _base + kTimebaseTrimOffset; }
  u32 getTimestampAddress() const override { return _base + kTimestampOffset; }
  u32 getTemperatureAddress() const override { return _base + kTemperatureOffset; }
  u32 getPasswordAddress() const override { return kPasswordAddress; }
  u32 getFactoryPasswordAddress() const override { return kFactoryPasswordAddress; }
  u32 getUserInfoAddress() const override { return kUserInfoAddress; }
  u32 getConstantsStartAddress() const override { return _base + kAIConstantsOffset; }
  u32 getReferenceAddress() const override { return _base + kReferenceOffset; }

 private:
  u32 _base = kWorkingAreaBase;
};

}  // namespace nKTVIBR100
