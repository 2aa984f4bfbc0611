#pragma once

#include "core/pollUntil.h"
#include "platform/os/timeServices.h"
#include "regmap/iSerialLines.h"
#include "regmap/tRegMapLarx.h"

namespace nKTVIBR100 {

// What the hardware objects ask of a Larx board. It takes no lock, and its waits sleep on the caller's thread.
// Unless a comment says otherwise, a setter writes to the board at once, but only if that changes the register.
// A refused argument gives kErrorBadParameter and changes nothing. After an error the readers answer 0.
class tRegMapHelperLarx final : public tHeapObject, public iSerialLines {
 public:
  static constexpr u32 kMostChannels = 4;
  static constexpr u32 kMostOutputs = 2;

  // Borrows the map, and gives the board its defaults.
  tRegMapHelperLarx(tRegMapLarx* map, u32 channelCount, u32 outputCount, tStatus2& status);

  void setBoardDefaults(tStatus2& status);
  u32 getChannelCount() const { return _channelCount; }
  u32 getOutputCount() const { return _outputCount; }

  // Clocks. Register 3 is always written.
  void writeDDSWord(u32 word, tStatus2& status);
  void setRegister61Field(u32 value, tStatus2& status);
  void setRegister3Bits1To2Checked(u32 value, tStatus2& status);    // 0 to 3
  void setRegister3Bits3To6Checked(u32 value, tStatus2& status);    // 0 to 9
  void setRegister3Bits15To16Checked(u32 value, tStatus2& status);  // 0 or 1
  void pulseRegister3Bit0(tStatus2& status);
  void setAIDivider(u32 divisor, tStatus2& status);          // 1, 2, 4 ... 128
  void setAODivider(u32 divisor, tStatus2& status);          // 1, 2, 4 ... 128
  void setRegister56Checked(u32 divisor, tStatus2& status);  // 2, 4, 8 ... 256
  void pulseRegister57Bit0(tStatus2& status);
  // Sends the oscillator's trim. Only the low 16 bits of the value count, and they must be below 1024.
  void writeSerialWord(u32 value, tStatus2& status);
  void shiftOutSerialWord(u32 selector, u16 value, tStatus2& status);

  // Input converters.
  void setOversamplingRatio(u32 ratio, tStatus2& status);  // 64, 128 or 256
  void setDecimationField(u32 value, tStatus2& status);
  void pulseRegister5Bit0(tStatus2& status);
  void pulseRegister5Bit1(tStatus2& status);
  void clearOverload(tStatus2& status);
  u32 readChannelStatusBit0(u32 channel, tStatus2& status);
  u32 readChannelStatusBit1(u32 channel, tStatus2& status);
  // 1 after an error.
  u32 readRegister42Bit4(tStatus2& status);

  // Analog trigger. A level has 24 bits.
  void setTriggerCondition(u32 value, tStatus2& status);  // 0 to 5
  void setTriggerSource(u32 channel, tStatus2& status);
  void setTriggerEnable(u32 value, tStatus2& status);  // 0 or 1
  void setTriggerLevelA(u32 level, tStatus2& status);
  void setTriggerLevelB(u32 level, tStatus2& status);

  // Output converter.
  void setRegister21Bit2Checked(u32 value, tStatus2& status);       // 0 or 1
  void setRegister21Bits3To5Checked(u32 factor, tStatus2& status);  // 1, 2, 4 ... 128
  void setDACOversamplingRatio(u32 ratio, tStatus2& status);        // 128, 256 or 512
  void pulseRegister21Bit0(tStatus2& status);
  void pulseRegister21Bit1(tStatus2& status);
  u32 readRegister25Bit6(tStatus2& status);
  void waitUntilReady(tStatus2& status);
  // These wait for the converter before each word, not after it.
  void writeRegister40AndWait(u32 value, tStatus2& status);
  void programRegisters36To40(tStatus2& status);

  // Trims. The getters answer from the shadow.
  u32 getAIOffset(u32 channel, tStatus2& status);
  void setAIOffset(u32 channel, u32 value, tStatus2& status);
  u32 getAIGain(u32 channel, tStatus2& status);
  void setAIGain(u32 channel, u32 value, tStatus2& status);
  u32 getAOOffset(u32 output, tStatus2& status);
  void setAOOffset(u32 output, u32 value, tStatus2& status);
  u32 getAOGain(u32 output, tStatus2& status);
  void setAOGain(u32 output, u32 value, tStatus2& status);

  // The two temperature readings.
  i16 readRegister33Bits0To9(tStatus2& status);
  i16 readRegister33Bits10To19(tStatus2& status);

  // Input channels. Nothing reaches the board before a commit; the state only through commitWithSettling.
  void setRegister5Bits6To7And18To19Checked(u32 value, tStatus2& status);       // 0 to 3: the calibration source
  void setChannelConfigFieldA(u32 value, u32 channel, tStatus2& status);        // 0 or 1: enabled
  void setChannelConfigFieldB(u32 code, u32 channel, tStatus2& status);         // 0 to 5: the range
  void setChannelConfigFieldC(u32 value, u32 channel, tStatus2& status);        // 1 or 2
  void setChannelConfigFieldD(u32 value, u32 channel, tStatus2& status);        // 1 (calibration source) or 2
  void setChannelConfigFieldE(u32 value, u32 channel, tStatus2& status);        // 0 or 1
  void setChannelModeWithRegister59(u32 value, u32 channel, tStatus2& status);  // 0 or 1
  void setChannelState(u32 state, u32 channel, tStatus2& status);               // 0 to 2
  // Asks for position 1 or 2 of the latching relay in field 3, 4, 5, 7 or 8 of the channel's register.
  void setChannelMode(u32 channel, u32 field, u32 value, tStatus2& status);
  // Takes the relay commands off the board again.
  void clearChannelBits(u32 channel, tStatus2& status);

  // Output channels. The first and the last stay in the shadow until a commit.
  void setOutputConfigBit0(u32 value, u32 output, tStatus2& status);               // 0 or 1
  void setOutputConfigFieldA(u32 value, u32 output, tStatus2& status);             // 0 to 3
  void setOutputConfigFieldB(u32 value, u32 output, bool wait, tStatus2& status);  // 0 or 1
  void setOutputConfigFieldC(u32 value, u32 output, tStatus2& status);             // 0 or 1
  // Lets the outputs settle, if the last setOutputConfigFieldB of either went from 0 to 1.
  void writeRegister49AndWait(tStatus2& status);

  // Writes what is dirty and, if a relay has to move, runs the handshake. Forced, it does both in full.
  void commit(tStatus2& status, bool force);
  // Lets the inputs settle and sends their states. A board that takes the states over its lanes then gets an unforced
  // commit; one that takes them directly gets none.
  void commitWithSettling(tStatus2& status, bool force);
  void waitForBoardReady(tStatus2& status);

  // Countdowns, which read 0 once the time is over.
  void writeRegister45(u32 microseconds, tStatus2& status);
  void writeRegister46(u32 microseconds, tStatus2& status);
  void writeRegister47(u32 microseconds, tStatus2& status);
  u32 readRegister45(tStatus2& status);
  u32 readRegister46(tStatus2& status);
  u32 readRegister47(tStatus2& status);

  void setSerialSelect(tStatus2& status) override;
  void clearSerialSelect(tStatus2& status) override;
  void setSerialDataOut(u32 level, tStatus2& status) override;
  void setSerialClock(u32 level, tStatus2& status) override;
  u32 readSerialDataIn(tStatus2& status) override;

 private:
  static constexpr tOrigin kOrigin{tRegMapLarx::kComponent, "tRegMapHelperLarx"};
  static constexpr u32 kRelayCount = 5;
  static constexpr u32 kInitialChannelState = 2;

  struct tChannel {
    std::array<u32, kRelayCount> pendingRelays{};
    std::array<u32, kRelayCount> appliedRelays{};
    u32 requestedState = kInitialChannelState;
    u32 appliedState = kInitialChannelState;
    bool register59Request = false;
  };

  // A wait for a field to read 0, and the error that ends it in vain.
  struct tPoll {
    u32 limit;
    u64 pause;
    tTimerTimeUnit unit;
    i32 code;
    i32 line;
    tAtLimit atLimit = tAtLimit::kLookAndGiveUp;
  };

  using tLaneBytes = std::array<u8, kMostChannels>;

  // Refuses an argument that is not valid. Answers whether the operation may go on.
  static bool accept(bool isValid, tStatus2& status, i32 line);
  // Writes the position that the value has among the choices.
  void writeChoice(tFieldID id, u32 value, std::span<const u32> choices, tStatus2& status, i32 line);
  void pulseLow(tFieldID id, tStatus2& status, bool force = false);
  u32 readOrZero(tFieldID id, tStatus2& status);
  void setNeedingHandshake(tFieldID id, u32 value, tStatus2& status);
  bool hasRegister59Request() const;

  void startCountdown(tFieldID id, u32 microseconds, tStatus2& status);
  void waitForZero(tFieldID id, const tPoll& poll, tStatus2& status);
  void handshake(tStatus2& status, i32 line);
  void writeDACWord(tFieldID id, u32 value, tStatus2& status);

  void writeChannelStates(tStatus2& status);
  void sendChannelStates(tStatus2& status);
  void stepSerialLines(tStatus2& status);
  void driveLanes(tFieldID (*line)(u32 lane), u32 level, tStatus2& status);
  void sendSerialStart(tStatus2& status);
  void shiftOutSerialBytes(tLaneBytes bytes, tStatus2& status);
  void sendSerialStop(tStatus2& status);

  tRegMapLarx& _map;
  u32 _channelCount = 0;
  u32 _outputCount = 0;
  std::array<tChannel, kMostChannels> _channels;
  std::array<u32, kMostOutputs> _previousOutputBit3{};
  bool _register59AnyApplied = false;
  bool _reconfigurePending = false;
};

}  // namespace nKTVIBR100
