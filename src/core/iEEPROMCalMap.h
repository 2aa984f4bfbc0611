#pragma once

#include "core/common.h"

namespace nKTVIBR100 {

// The checksum is a u16: the sum of all the other bytes of the EEPROM.
constexpr u32 kChecksumAddress = 0;

// The pair of calibration constants that leaves a channel uncorrected.
constexpr u32 kNeutralGain = 0x800000;
constexpr u32 kNeutralOffset = 0;

// Where a family keeps its calibration in the EEPROM. There are two areas of the same shape: the working one, which the
// hardware is loaded from, and a copy of the last external calibration. Every value is little-endian.
class iEEPROMCalMap : public tHeapObject {
 public:
  enum tArea : u32 { kWorkingArea, kExternalArea };
  enum tDirection : u32 { kInput, kOutput };
  enum tKind : u32 { kGain, kOffset };

  virtual ~iEEPROMCalMap() = default;

  // Anything but kExternalArea selects the working area. Answers its argument.
  virtual u32 setArea(u32 area) = 0;
  // Of a u32; 0 when the status holds an error.
  virtual u32 getConstantAddress(u32 direction, u32 kind, u32 channel, u32 rangeCode, tStatus2& status) const = 0;
  virtual u32 getTimebaseTrimAddress() const = 0;
  // Of a u64, in seconds since 1904.
  virtual u32 getTimestampAddress() const = 0;
  virtual u32 getTemperatureAddress() const = 0;
  // These three are text fields, and belong to no area.
  virtual u32 getPasswordAddress() const = 0;
  virtual u32 getFactoryPasswordAddress() const = 0;
  virtual u32 getUserInfoAddress() const = 0;
  virtual u32 getConstantsStartAddress() const = 0;
  // Of an f32, in volts.
  virtual u32 getReferenceAddress() const = 0;
};

}  // namespace nKTVIBR100
