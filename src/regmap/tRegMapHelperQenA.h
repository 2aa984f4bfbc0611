#pragma once

#include "regmap/iSerialLines.h"
#include "regmap/tRegMapQenA.h"

namespace nKTVIBR100 {

// What the hardware objects ask of a Qenx board. It takes no lock. Unless a comment says otherwise, a setter writes to
// the board at once, but only if that changes the register. Values must fit their fields.
class tRegMapHelperQenA final : public tHeapObject, public iSerialLines {
 public:
  static constexpr u32 kMostChannels = 8;

  // Borrows the map, and initialises the board.
  tRegMapHelperQenA(u32 channelCount, tRegMapQenA* map, tStatus2& status);

  // Zeroes every shadow, and on the board the control and trim registers.
  void initialize(tStatus2& status);
  u16 readBoardSignature(tStatus2& status);

  // Analog trigger. A level has 24 bits.
  void setTriggerSource(u32 value, tStatus2& status);
  void setTriggerCondition(u32 value, tStatus2& status);
  void setTriggerControlBit(u32 value, tStatus2& status);
  void setTriggerLevelA(u32 level, tStatus2& status);
  void setTriggerLevelB(u32 level, tStatus2& status);

  // Channel switches. A channel bit stays in the shadow until its register is committed or flushed.
  void setRegister1Bit8(u32 value, tStatus2& status);
  void setRegister1ChannelBit(u32 channel, bool on, tStatus2& status);
  // Refuses to put more than one pair of channels on the calibration source.
  void commitRegister1(tStatus2& status);
  void setRegister11ChannelBit(u32 channel, bool on, tStatus2& status);
  void flushRegister11(tStatus2& status);
  void setRegister12ChannelBit(u32 channel, bool on, tStatus2& status);
  void flushRegister12(tStatus2& status);
  void setRegister13ChannelBit(u32 channel, bool on, tStatus2& status);
  void flushRegister13(tStatus2& status);

  // Sample clock. The last two always write.
  void setRegister8Bit1(u32 value, tStatus2& status);
  void setRegister8Bit2(u32 value, tStatus2& status);
  void setRegister17Bit0(u32 value, tStatus2& status);
  void setRegister9Bit0(u32 value, tStatus2& status);
  void writeDDSWord(u32 word, tStatus2& status);

  // Converters. The two write... operations always write.
  void setADCMode(u32 value, tStatus2& status);
  void writeConverterResetLine(u32 value, tStatus2& status);
  void writeOverloadRegister(u16 value, tStatus2& status);
  u16 readOverloadRegister(tStatus2& status);

  // Trims: a gain has 24 bits, an offset 32. The getters answer the word last set, whatever the status holds.
  void setGain(u32 channel, u32 word, tStatus2& status);
  void setOffset(u32 channel, u32 word, tStatus2& status);
  u32 getGain(u32 channel, tStatus2& status) const;
  u32 getOffset(u32 channel, tStatus2& status) const;

  void setSerialSelect(tStatus2& status) override;
  void clearSerialSelect(tStatus2& status) override;
  void setSerialDataOut(u32 level, tStatus2& status) override;
  void setSerialClock(u32 level, tStatus2& status) override;
  u32 readSerialDataIn(tStatus2& status) override;

 private:
  void setChannelBit(tFieldID channels, u32 channel, bool on, tStatus2& status);
  void writeHalves(tFieldID low, tFieldID high, u32 word, tStatus2& status);

  tRegMapQenA& _map;
  u32 _channelCount;
  std::array<u32, kMostChannels> _gain{};
  std::array<u32, kMostChannels> _offset{};
};

}  // namespace nKTVIBR100
