#pragma once

#include <array>
#include <functional>
#include <memory>
#include <mutex>

#include "sim/models.h"
#include "sim/tRandom.h"
#include "sim/tSerialEEPROM.h"
#include "sim/tTimingController.h"

namespace nSim {

// A constant voltage with a sine on top of it.
struct tSignal {
  f64 volts = 0;
  f64 amplitude = 0;
  f64 hertz = 0;
};

// How an analog path differs from an ideal one.
struct tPathError {
  f64 gain = 1;
  f64 offsetVolts = 0;
};

// A simulated board: to the platform an iBoard, to a test or a host an instrument on the bench. Any thread may call any
// operation. Registers go by their number in the family's map, the timing controller's by their window.
class tBoard : public iBoard, protected iConverters {
 public:
  virtual ~tBoard() = default;

  const tModel& getModel() const { return _model; }

  // --- The inputs ---
  void connectVoltage(u32 channel, f64 volts) { connect(channel, {.volts = volts}); }
  void connectTone(u32 channel, f64 amplitude, f64 hertz) { connect(channel, {0, amplitude, hertz}); }
  void connect(u32 channel, const tSignal& signal);
  // What a sample stands for, on the range that the channel is set to now.
  f64 toVolts(u32 channel, f64 sample);

  // --- True values, and imperfections other than those of the seed ---
  f64 getSampleRate();
  f64 getReferenceVolts(u32 channel = 0);
  // Changes the reference that this channel sees, and not the value in the EEPROM.
  void setReferenceVolts(u32 channel, f64 volts);
  // On every range.
  void setInputError(u32 channel, const tPathError& error);
  // Leaves only the noise.
  virtual void removeImperfections();

  // --- Registers, without bus traffic ---
  u32 getRegister(u32 index);
  // Has the effects of a write; a read-only register that the board does not drive shows the value.
  void setRegister(u32 index, u32 value);
  // The last value written.
  u32 getTimingRegister(u32 window);
  u32 getAIStatus();
  u32 getAOStatus();
  bool isAcquiring();
  bool isGenerating();
  // Scans taken, or updates made, since the latest start, whether the run goes on or has ended.
  u64 getAcquisitionProgress();
  u64 getGenerationProgress();

  // --- The EEPROM ---
  tEEPROMImage getEEPROM();
  // Exactly as given: mend the image's checksum first if it is to be valid.
  void setEEPROM(const tEEPROMImage& image);
  bool isEEPROMProtected();
  void protectEEPROM(bool isProtected);
  u32 getPageWriteCount();

  // --- The bus ---
  // Starts afresh; recording is off until this is called.
  void recordTraffic(bool isOn = true);
  // What was recorded since the last call.
  tTraffic takeTraffic();
  u64 getAccessCount();
  // Is told of each access once it is done, and may use the bench: the way to break something at a precise moment.
  using tWatcher = std::function<void(const tAccess&)>;
  void watchBus(tWatcher watcher);
  std::vector<std::string> takeViolations();

  // --- Breaking things ---
  void setFault(tFault fault);
  void stick(const tStuckBits& bits);
  // Ends all faults and frees all stuck bits.
  void repair();
  // As if the events had happened.
  void raiseAIStatus(u32 bits);
  void raiseAOStatus(u32 bits);
  // Each channel has two flags, 0 and 1. An acquisition raises flag 0 itself when the signal exceeds the range.
  void raiseOverload(u32 channel, u32 flag);

  // After that many more accesses, reads give all ones, writes are lost and runs stop. Registers keep their values.
  void stopAnswering(u64 afterAccesses = 0);
  void answerAgain();
  bool isAnswering();
  // The board stops answering in the Nth EEPROM page write from now, counting from 1, with so many bytes of it stored.
  void cutPowerAtPageWrite(u32 ordinal, u32 bytesStored = 0);
  // Off and on: the board answers again, and only the EEPROM and the latching relays remember anything.
  void powerCycle();

  // --- iBoard ---
  u32 getProductID() const final { return _model.productID; }
  bool hasRegion(u32 region) const override { return region == kRegisters; }
  u32 read(u32 region, u32 offset, u32 width) final;
  void write(u32 region, u32 offset, u32 width, u32 value) final;
  u64 advance() final;
  bool isInterrupting() final;
  void connectInputDMA(iSampleSink* sink) final;
  void connectOutputDMA(iSampleSource* source) final;

 protected:
  static constexpr u32 kRegisterCount = 64;
  static constexpr u32 kMostInputRanges = 8;
  static constexpr u32 kUnityGain = 0x800000;
  static constexpr f64 kFullScaleVolts = 10;

  struct tInput {
    tSignal signal;
    std::array<tPathError, kMostInputRanges> errors;
    tRandom noise;
  };

  // The way from a channel's source to its samples: a converter count, corrected to a number of steps.
  struct tInputPath {
    tSignal source;
    f64 rangeFactor;
    tPathError error;
    f64 countsPerVolt;
    f64 stepsPerCount;
    f64 offsetSteps;
    u32 stepShift;  // A step is this many bits up in the sample.
  };

  enum tDirection { kReadOnly = 1, kWriteOnly = 2, kReadWrite = 3 };

  tBoard(const tModel& model, u64 seed, u32 eepromSize, u32 referenceCount, f64 voltsPerSampleUnit);

  // Every public operation begins here: it takes the lock and brings the board up to the present. All below is called
  // with the lock held.
  [[nodiscard]] std::unique_lock<std::mutex> enter();

  // False for an access that the board does not decode.
  virtual bool decode(tAccess& access) = 0;
  bool accessRegister(tAccess& access, u32 index, tDirection direction);
  virtual u32 readRegister(u32 index) const = 0;
  // The new value is in _registers already.
  virtual void onRegisterWritten(u32 index, u32 previous) = 0;
  virtual void resetLogic();
  virtual void losePower() { resetLogic(); }

  virtual tInputPath getInputPath(u32 channel) const = 0;
  virtual void latchOverload(u32 channel, u32 flag) = 0;

  f64 referenceOf(u32 channel) const { return _references.at(referenceIndexOf(channel)); }
  void putDefaultPasswords(u32 ownersAddress, u32 secondAddress);

  const tModel _model;
  mutable std::mutex _mutex;
  u64 _now;
  tRandom _random;
  tFaults _faults;
  tViolations _violations;
  std::array<u32, kRegisterCount> _registers{};
  std::vector<tInput> _inputs;
  tSerialEEPROM _eeprom;
  tTimingController _timing;

 private:
  u32 perform(tAccess access);
  void storeRegister(u32 index, u32 value);
  u32 showRegister(u32 index) const;
  void fallSilent();
  std::size_t referenceIndexOf(u32 channel) const { return channel * _references.size() / _model.inputCount; }
  void takeScans(std::span<i32> samples, f64 firstTime) final;

  const u64 _epoch;  // Every tone has phase 0 at this time.
  const f64 _voltsPerSampleUnit;
  std::vector<f64> _references;
  std::vector<tStuckBits> _stuckBits;

  bool _isAnswering = true;
  u64 _accessCount = 0;
  u64 _lastAnsweredAccess = ~u64{0};
  bool _isRecording = false;
  tTraffic _traffic;
  std::shared_ptr<tWatcher> _watcher;
};

// A new board, as it is after power-up. The seed decides its imperfections and its noise.
std::unique_ptr<tBoard> makeBoard(const tModel& model, u64 seed = 1);

}  // namespace nSim
