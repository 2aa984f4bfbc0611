#pragma once

#include "sim/tBoard.h"
#include "sim/tBridge.h"

namespace nSim {

// Its registers read all ones until the FPGA is loaded. The sample clocks then run at about 51200 scans and 25600
// updates a second, with no channel enabled and gain words of 0.
class tLarxBoard final : public tBoard {
 public:
  static constexpr tStuckBits kStrobeBusy{25, 0x01, 0x01};
  static constexpr tStuckBits kDACBusy{25, 0x40, 0x40};
  static constexpr tStuckBits kADCBusy{42, 0x10, 0x10};
  static constexpr tStuckBits kNeverReady{58, 0x01, 0};
  // For registers 44 to 49.
  static constexpr tStuckBits stuckCountdown(u32 index) { return {index, 1, 1}; }

  explicit tLarxBoard(const tModel& model = kPXILarA, u64 seed = 1);

  // --- The FPGA ---
  // As if it had been downloaded.
  void loadFPGA();
  bool isFPGALoaded();
  // The only bitstream that configures it. Until told otherwise, all boards expect the same made-up one.
  std::vector<u8> getExpectedBitstream();
  void expectBitstream(std::vector<u8> bytes);
  void setFPGAVersion(u8 version);
  // The room that the data port always shows, in bytes; 0 lets it vary.
  void setPortRoom(u8 room);

  // --- The outputs ---
  // An ideal voltmeter.
  f64 measureOutput(u32 output);
  f64 getUpdateRate();
  // On every range; the offset shrinks with the range.
  void setOutputError(u32 output, const tPathError& error);

  // --- The clock ---
  u32 getTrim();
  // How far the clock is off with its present trim.
  f64 getClockErrorPPM();
  // How far it is off with the trim in the middle.
  void setCrystalErrorPPM(f64 ppm);

  // --- The rest ---
  void setTemperature(f64 celsius);
  // The position, 1 or 2, of the relay that a command field (3, 4, 5, 7 or 8) of a channel's register drives.
  u32 getRelay(u32 channel, u32 field);
  // 0, 1 or 2, as last sent by whichever way this model takes it.
  u32 getChannelState(u32 channel);
  void removeImperfections() override;

  bool hasRegion(u32 region) const override;

 private:
  static constexpr u32 kMostInputs = 4;
  static constexpr u32 kOutputRanges = 3;
  static constexpr u32 kCountdownCount = 6;

  // Collects the bits of one serial frame.
  struct tFrame {
    u64 bits = 0;
    u32 length = 0;

    void shiftIn(bool isSet) {
      bits = bits << 1 | (isSet ? 1 : 0);
      ++length;
    }
  };

  struct tFrontEnd {
    u32 relays;  // Laid out like the command fields.
    u32 state;
    tFrame lane;
    bool lastFrameWasEmpty = false;
  };

  struct tOutput {
    i32 code = 0;
    std::array<tPathError, kOutputRanges> errors;
  };

  bool decode(tAccess& access) override;
  u32 readRegister(u32 index) const override;
  void onRegisterWritten(u32 index, u32 previous) override;
  void resetLogic() override;
  void losePower() override;

  void driveSerialLines(u32 previous);
  void driveSerialSelects(u32 previous);
  void driveLanes(u32 previous);
  void takeChannelState(u32 channel);
  void checkLaneOfEnabledInput(u32 channel);
  u32 readCountdown(u32 index) const;
  u32 readTemperature() const;
  bool takesStatesDirectly() const { return _model.outputCount == 0; }

  f64 clockErrorPPM() const;
  f64 synthesizerHertz() const;
  f64 scanRate() const override;
  f64 updateRate() const override;
  u32 enabledInputs() const override;
  u32 enabledOutputs() const override;
  bool isLoopedBack() const override;
  void updateOutputs(std::span<const i32> samples) override;
  f64 outputVolts(u32 output) const;
  tSignal getSource(u32 channel) const;
  tInputPath getInputPath(u32 channel) const override;
  void latchOverload(u32 channel, u32 flag) override;

  void writeFactoryImage();

  tBridge _bridge;
  std::array<tFrontEnd, kMostInputs> _frontEnds{};
  std::vector<tOutput> _outputs;
  std::array<u64, kCountdownCount> _countdownLoadTimes{};
  tFrame _trimFrame;
  u32 _trim = 0;
  f64 _crystalErrorPPM;
  f64 _celsius;
};

}  // namespace nSim
