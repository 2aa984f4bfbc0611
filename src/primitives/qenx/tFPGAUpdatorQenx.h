#pragma once

#include "primitives/qenx/tEEPROMCalMapQenx.h"
#include "primitives/shared/iEEPROM.h"

namespace nKTVIBR100 {

class tRegMapHelperQenA;

// The gain and offset words with which the FPGA corrects each input.
class tFPGAUpdatorQenx final : public tHeapObject {
 public:
  // Borrows both, and touches neither.
  tFPGAUpdatorQenx(tRegMapHelperQenA* helper, iEEPROM* eeprom, u32 channelCount, tStatus2& /*status*/)
      : _helper(*helper), _eeprom(*eeprom), _channelCount(channelCount) {}

  void writeGain(u32 channel, u32 word, tStatus2& status);
  void writeOffset(u32 channel, u32 word, tStatus2& status);
  // The words last written; the board cannot be asked.
  u32 readGain(u32 channel, tStatus2& status) const;
  u32 readOffset(u32 channel, tStatus2& status) const;

  // Both for every channel: the neutral pair, or the pair of the working area.
  void loadDefaults(tStatus2& status);
  void loadFromEEPROM(tStatus2& status);

  void resetConverters(tStatus2& status);

 private:
  u32 readConstant(u32 kind, u32 channel, tStatus2& status);

  tRegMapHelperQenA& _helper;
  iEEPROM& _eeprom;
  const tEEPROMCalMapQenx _map{iEEPROMCalMap::kWorkingArea};
  u32 _channelCount;
};

}  // namespace nKTVIBR100
