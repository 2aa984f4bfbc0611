#pragma once

#include "primitives/larx/tEEPROMCalMapLarx.h"
#include "primitives/shared/iEEPROM.h"

namespace nKTVIBR100 {

class tRegMapHelperLarx;

// The gain and offset words with which the FPGA corrects each input and output, and the trim of the timebase. What is
// loaded comes from the EEPROM's shadow, so a calibration's constants take effect before they are stored.
class tFPGAUpdatorLarx final : public tHeapObject {
 public:
  static constexpr u32 kLargestTrim = 1023;

  // Borrows both, and touches neither.
  tFPGAUpdatorLarx(tRegMapHelperLarx* helper, iEEPROM* eeprom, tStatus2& /*status*/)
      : _helper(*helper), _eeprom(*eeprom) {}

  void writeAIGain(u32 channel, u32 word, tStatus2& status);
  void writeAIOffset(u32 channel, u32 word, tStatus2& status);
  void writeAOGain(u32 output, u32 word, tStatus2& status);
  void writeAOOffset(u32 output, u32 word, tStatus2& status);
  u32 readAIGain(u32 channel, tStatus2& status) const;
  u32 readAIOffset(u32 channel, tStatus2& status) const;
  u32 readAOGain(u32 output, tStatus2& status) const;
  u32 readAOOffset(u32 output, tStatus2& status) const;

  // The range codes are those of tEEPROMCalMapLarx.
  void loadAIChannelCalibration(u32 channel, u32 rangeCode, tStatus2& status);
  void loadAOChannelCalibration(u32 output, u32 rangeCode, tStatus2& status);
  // The trim alone: which words a channel needs depends on its range.
  void loadFromEEPROM(tStatus2& status);
  // Sends a trim, and sleeps at least 300 ms while the oscillator follows.
  void runUpdate(u32 trim, tStatus2& status);
  // The neutral pair for every input and output.
  void resetCalibration(tStatus2& status);

  void pulseReset(tStatus2& status);
  // Together they make eighths of a degree Celsius.
  i16 readTemperatureA(tStatus2& status);
  i16 readTemperatureB(tStatus2& status);

 private:
  u32 readConstant(u32 direction, u32 kind, u32 channel, u32 rangeCode, tStatus2& status);

  tRegMapHelperLarx& _helper;
  iEEPROM& _eeprom;
  const tEEPROMCalMapLarx _map{};
};

}  // namespace nKTVIBR100
