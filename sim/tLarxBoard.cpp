/*
 * Simulates a board whose registers live in an FPGA behind a bus bridge. An access goes to the
 * bridge, the timing controller or a numbered register, and a register write then acts on relays,
 * serial lines, lanes or countdowns. Rates and analog paths are computed on demand from the
 * registers, relays, trim and errors, so a change takes effect without further notice. Public
 * operations take the lock and the helpers expect it to be held. State has three lifetimes:
 * register logic is lost with the FPGA's configuration, trim and channel states with the power,
 * and relay positions with neither.
 */
#include "sim/tLarxBoard.h"

#include <algorithm>
#include <cmath>

#include "sim/bits.h"

namespace nSim {
namespace {

// Where there is one for each channel, this is the first.
enum tRegister : u32 {
  kTuningWord = 2,
  kDividers = 4,
  kADCControl = 5,
  kInputConfig = 8,
  kInputStatus = 12,
  kInputOffset = 16,
  kDACControl = 21,
  kOutputConfig = 22,
  kInputGain = 29,
  kTemperature = 33,
  kSerialOut = 41,
  kSerialIn = 42,
  kSerialSelects = 43,
  kFirstCountdown = 44,
  kLanes = 51,
  kOutputGain = 52,
  kOutputOffset = 54,
  kBoardStatus = 58,
};

// By register number; register 26 has no offset.
constexpr u32 kOffsets[] = {
    0x110, 0x114, 0x118, 0x12C, 0x130, 0x134, 0x138, 0x13C, 0x140, 0x144,  // 0
    0x18C, 0x190, 0x148, 0x14C, 0x194, 0x198, 0x150, 0x154, 0x19C, 0x200,  // 10
    0x158, 0x15C, 0x160, 0x164, 0x168, 0x16C, 0,     0x174, 0x180, 0x184,  // 20
    0x188, 0x204, 0x208, 0x20C, 0x210, 0x228, 0x264, 0x268, 0x26C, 0x270,  // 30
    0x274, 0x178, 0x17C, 0x230, 0x234, 0x24C, 0x250, 0x254, 0x258, 0x25C,  // 40
    0x260, 0x22C, 0x220, 0x224, 0x218, 0x21C, 0x240, 0x238, 0x23C, 0x27C,  // 50
    0x288, 0x28C, 0x290,                                                   // 60
};

// One bit for each register number, so numbers have to stay below 64.
constexpr u64 setOf(std::initializer_list<u32> registers) {
  u64 set = 0;
  for (const u32 index : registers) set |= u64{1} << index;
  return set;
}
constexpr u64 kReadOnlyRegisters = setOf({12, 13, 14, 15, 20, 24, 25, 27, 33, 42, 58, 62});
// A register in neither set is write-only.
constexpr u64 kReadWriteRegisters =
    setOf({0, 5, 8, 9, 10, 11, 21, 22, 23, 36, 37, 38, 39, 40, 44, 45, 46, 47, 48, 49, 50, 51, 61});

constexpr tBitField kAIDividerExponent{4, 3};
constexpr tBitField kAODividerExponent{7, 3};
constexpr tBitField kADCRatioHalvings{4, 2};
constexpr tBitField kInternalSource{6, 2};
constexpr u32 kClearOverloads = bit(8);
constexpr tBitField kInterpolationExponent{3, 3};
constexpr tBitField kDACRatioHalvings{7, 2};
constexpr u32 kHighestADCRatio = 256;
constexpr u32 kHighestDACRatio = 512;
enum tInternalSource : u32 { kGround, kReference, kFirstOutput };

constexpr u32 kChannelEnable = bit(0);
constexpr tBitField kRangeField{1, 2};
constexpr tBitField kAttenuatorRelay{3, 2};
constexpr tBitField kSourceRelay{7, 2};
constexpr std::pair<u32, tBitField> kRelayFields[] = {
    {3, kAttenuatorRelay}, {4, {5, 2}}, {5, kSourceRelay}, {7, {10, 2}}, {8, {12, 2}}};
constexpr u32 kRelayIn = 1;
constexpr u32 kRelayOut = 2;

constexpr u32 kSerialData = bit(0);
constexpr u32 kSerialClock = bit(1);
constexpr u32 kSelectEEPROM = bit(0);
constexpr u32 kSelectTrim = bit(2);
constexpr u32 kTrimFrameLength = 16;
constexpr tBitField kTrimCommand{12, 4};
constexpr tBitField kTrimValue{2, 10};
constexpr u32 kLoadTrim = 0b1001;

// A lane's frame is four bytes, each followed by an acknowledge slot; the stop condition clocks once more.
constexpr u32 kLaneSlotLength = 9;
// 37 clocks: four times nine, and one for the stop condition.
constexpr u32 kLaneFrameLength = 4 * kLaneSlotLength + 1;
constexpr u32 kLaneMessages[] = {0x4000'CD00, 0x4000'0002, 0x4000'0000};  // By the state that they set.
constexpr u32 kEmptyLaneMessage = 0;
constexpr u32 kPowerUpState = 2;
constexpr u32 kFirstDirectStateBit = 8;
constexpr u32 kReady = bit(0);
constexpr u32 kTakesStatesDirectly = bit(1);

constexpr u64 kCountdownTicksPerMicrosecond = 33;
constexpr tBitField kTemperatureFields[] = {{0, 10}, {10, 10}};
constexpr f64 kRoomTemperature = 35;

constexpr f64 kNominalClock = 100e6;
constexpr u32 kMiddleTrim = 512;
// A crystal error of +60 ppm is cancelled by trim 312, since 0.3 * (312 - 512) = -60.
constexpr f64 kPPMPerTrimStep = 0.3;
constexpr u32 kPowerUpTuningWord = 562'949'954;

// The converter's 2^24 counts span 40 V, so -20 V to +20 V; with the shift below, one unit of a
// sample is 40 / 2^32 V.
constexpr f64 kCountsPerVolt = 0x1p24 / 40;
constexpr u32 kSampleShift = 8;
constexpr f64 kOffsetWordsPerCount = 4;
constexpr f64 kAmplifierGains[] = {1, 3.1622776601683795, 10, 31.622776601683793};
constexpr f64 kAttenuation = 0.1;
constexpr f64 kVoltsPerCode = 12.5 / 0x1p23;
constexpr f64 kOutputFactors[] = {1, 0.1, 0.01};  // The fourth setting mutes the output.
constexpr f64 kLoopBackGain = 1 / 0.9954725906576888;

constexpr f64 kCrystalSpreadPPM = 80;
constexpr f64 kInputGainSpread = 0.03;
constexpr f64 kInputOffsetSpread = 2e-3;
constexpr f64 kOutputGainSpread = 0.02;
constexpr f64 kOutputOffsetSpread = 20e-3;

constexpr u32 kEEPROMSize = 512;
constexpr u32 kChannelsPerReference = 2;

// Each relay has a two-bit command: 1 and 2 move it, while 0 and 3 leave it where it is. With the
// attenuator out (0x10), a word of 0x08 puts it in, and a word of 0 then changes nothing. The old
// position is cleared first, as both bits set would be neither position.
void commandRelays(u32& relays, u32 word) {
  for (const auto& [number, field] : kRelayFields) {
    const u32 command = field.of(word);
    if (command == kRelayIn || command == kRelayOut) relays = (relays & ~field.place(~u32{0})) | field.place(command);
  }
}

u32 enabledAmong(std::span<const u32> configurations) {
  u32 enabled = 0;
  for (u32 channel = 0; channel < configurations.size(); ++channel) {
    if ((configurations[channel] & kChannelEnable) != 0) enabled |= bit(channel);
  }
  return enabled;
}

}  // namespace

// All imperfections come from the one random sequence, so an added, removed or reordered draw
// changes the later ones for the same seed.
tLarxBoard::tLarxBoard(const tModel& model, u64 seed)
    : tBoard(model, seed, kEEPROMSize, model.inputCount / kChannelsPerReference,
             1 / (kCountsPerVolt * bit(kSampleShift))),
      _bridge(_faults, _random.next()),
      _outputs(model.outputCount),
      _crystalErrorPPM(_random.within(kCrystalSpreadPPM)),
      _celsius(kRoomTemperature) {
  for (tInput& input : _inputs) {
    f64 gain = 1;
    for (u32 range = 0; range < kMostInputRanges; ++range) {
      // The first half of the ranges is without the attenuator and the second with it. Each half
      // shares a gain error, drawn at ranges 0 and 4, while the offset differs on every range.
      // getInputPath() indexes the errors in the same way.
      if (range % std::size(kAmplifierGains) == 0) gain = 1 + _random.within(kInputGainSpread);
      input.errors[range] = {gain, _random.within(kInputOffsetSpread)};
    }
  }
  for (tOutput& output : _outputs) {
    for (tPathError& error : output.errors) {
      error = {1 + _random.within(kOutputGainSpread), _random.within(kOutputOffsetSpread)};
    }
  }
  for (tFrontEnd& frontEnd : _frontEnds) {
    for (const auto& [number, field] : kRelayFields) frontEnd.relays |= field.place(kRelayOut);
  }
  writeFactoryImage();
  losePower();
}

void tLarxBoard::loadFPGA() {
  const auto lock = enter();
  _bridge.preload();
}

bool tLarxBoard::isFPGALoaded() {
  const auto lock = enter();
  return _bridge.isFPGAReachable();
}

std::vector<u8> tLarxBoard::getExpectedBitstream() {
  const auto lock = enter();
  return _bridge.expectedImage;
}

void tLarxBoard::expectBitstream(std::vector<u8> bytes) {
  const auto lock = enter();
  _bridge.expectedImage = std::move(bytes);
}

void tLarxBoard::setFPGAVersion(u8 version) {
  const auto lock = enter();
  _bridge.version = version;
}

void tLarxBoard::setPortRoom(u8 room) {
  const auto lock = enter();
  _bridge.fixedRoom = room;
}

f64 tLarxBoard::measureOutput(u32 output) {
  const auto lock = enter();
  return outputVolts(output);
}

f64 tLarxBoard::getUpdateRate() {
  const auto lock = enter();
  return updateRate();
}

void tLarxBoard::setOutputError(u32 output, const tPathError& error) {
  const auto lock = enter();
  _outputs.at(output).errors.fill(error);
}

u32 tLarxBoard::getTrim() {
  const auto lock = enter();
  return _trim;
}

f64 tLarxBoard::getClockErrorPPM() {
  const auto lock = enter();
  return clockErrorPPM();
}

void tLarxBoard::setCrystalErrorPPM(f64 ppm) {
  const auto lock = enter();
  _crystalErrorPPM = ppm;
}

void tLarxBoard::setTemperature(f64 celsius) {
  const auto lock = enter();
  _celsius = celsius;
}

// Returns 1 for in and 2 for out, or 0 for a field number that is not in the table.
u32 tLarxBoard::getRelay(u32 channel, u32 field) {
  const auto lock = enter();
  for (const auto& [number, bits] : kRelayFields) {
    if (number == field) return bits.of(_frontEnds.at(channel).relays);
  }
  return 0;
}

u32 tLarxBoard::getChannelState(u32 channel) {
  const auto lock = enter();
  return _frontEnds.at(channel).state;
}

// Takes no lock itself: the operations it calls each take it, and the mutex is not recursive, so
// holding it here would deadlock.
void tLarxBoard::removeImperfections() {
  tBoard::removeImperfections();
  for (u32 output = 0; output < _model.outputCount; ++output) setOutputError(output, {});
  setCrystalErrorPPM(0);
}

// Locks the mutex directly because enter() is not const; the board is not brought up to the
// present, which the answer does not need.
bool tLarxBoard::hasRegion(u32 region) const {
  const std::lock_guard lock(_mutex);
  if (region == kBridge || region == kFPGAConfiguration) return !_faults.has(tFault::kBridgeMissing);
  return region == kRegisters;
}

bool tLarxBoard::decode(tAccess& access) {
  if (access.region != kRegisters) {
    const bool wasConfigured = _bridge.isConfigured();
    const bool isDecoded = _bridge.perform(access);
    // The registers live in the FPGA, so beginning a new configuration over a finished one loses
    // their contents.
    if (wasConfigured && !_bridge.isConfigured()) resetLogic();
    return isDecoded;
  }
  // Counts as decoded but touches no register, so an access before the FPGA is loaded or with the
  // window closed has no effect.
  if (!_bridge.isFPGAReachable()) return true;
  if (access.offset <= tTimingController::kLastOffset) return _timing.perform(access);

  // The placeholder offset 0 of register 26 cannot match here, because the timing controller has
  // already taken offset 0.
  const auto index = static_cast<u32>(std::find(std::begin(kOffsets), std::end(kOffsets), access.offset) - kOffsets);
  if (index == std::size(kOffsets) || access.width != 32) return false;
  if ((kReadOnlyRegisters & setOf({index})) != 0) return accessRegister(access, index, kReadOnly);
  return accessRegister(access, index, (kReadWriteRegisters & setOf({index})) != 0 ? kReadWrite : kWriteOnly);
}

u32 tLarxBoard::readRegister(u32 index) const {
  if (index == kSerialIn) return _eeprom.getDataOut() ? kSerialData : 0;
  if (index == kBoardStatus) return takesStatesDirectly() ? kReady | kTakesStatesDirectly : kReady;
  if (index == kTemperature) return readTemperature();
  // Unsigned subtraction checks both ends at once: a number below the first countdown wraps to a
  // huge value and fails the comparison.
  if (index - kFirstCountdown < kCountdownCount) return readCountdown(index);
  return _registers.at(index);
}

void tLarxBoard::onRegisterWritten(u32 index, u32 previous) {
  if (index == kSerialOut) return driveSerialLines(previous);
  if (index == kSerialSelects) return driveSerialSelects(previous);
  if (index == kLanes) return driveLanes(previous);
  if (index - kInputConfig < kMostInputs) {
    commandRelays(_frontEnds[index - kInputConfig].relays, _registers[index]);
    // Only a rising enable bit is checked, so rewriting the configuration of an enabled input does
    // not report the same violation again.
    if ((_registers[index] & ~previous & kChannelEnable) != 0) checkLaneOfEnabledInput(index - kInputConfig);
  }
  // Each write restarts the countdown from the value written, even if that value is unchanged.
  if (index - kFirstCountdown < kCountdownCount) _countdownLoadTimes[index - kFirstCountdown] = _now;
  // The flags are cleared as the bit rises. Leaving it set clears nothing more; it has to go low
  // before it can clear again.
  if (index == kADCControl && (_registers[index] & ~previous & kClearOverloads) != 0) {
    std::fill_n(&_registers[kInputStatus], kMostInputs, 0);
  }
}

void tLarxBoard::resetLogic() {
  tBoard::resetLogic();
  // Without a tuning word the synthesizer would stand at 0 Hz. This one gives 562,949,954 * 100
  // MHz / 2^32, or about 13.1072 MHz, before clock errors.
  _registers[kTuningWord] = kPowerUpTuningWord;
  _trimFrame = {};
  for (tOutput& output : _outputs) output.code = 0;
}

void tLarxBoard::losePower() {
  resetLogic();
  _bridge.reset();
  _trim = kMiddleTrim;
  // The relays latch, so their positions are carried over; the channel state and any partial lane
  // frame are not.
  for (tFrontEnd& frontEnd : _frontEnds) frontEnd = {frontEnd.relays, kPowerUpState, {}};
}

// The EEPROM and the trim converter share the clock and data lines.
void tLarxBoard::driveSerialLines(u32 previous) {
  const u32 lines = _registers[kSerialOut];
  const bool data = (lines & kSerialData) != 0;
  _eeprom.setLines((lines & kSerialClock) != 0, data, _now);
  // The trim converter takes a bit on a rising clock, and only while it is selected, so EEPROM
  // traffic on the shared lines does not enter its frame.
  if ((_registers[kSerialSelects] & kSelectTrim) != 0 && (lines & ~previous & kSerialClock) != 0) {
    _trimFrame.shiftIn(data);
  }
}

void tLarxBoard::driveSerialSelects(u32 previous) {
  const u32 selects = _registers[kSerialSelects];
  _eeprom.setSelect((selects & kSelectEEPROM) != 0, _now);
  // The frame takes effect as the select falls. It is emptied whether it is valid or not, so stray
  // bits cannot leak into the next one. The word 0x9800 has command 9 and value 512; a frame of
  // another length or command leaves the trim alone.
  if ((previous & ~selects & kSelectTrim) == 0) return;
  const tFrame frame = std::exchange(_trimFrame, {});
  const auto word = static_cast<u32>(frame.bits);
  if (frame.length == kTrimFrameLength && kTrimCommand.of(word) == kLoadTrim) _trim = kTrimValue.of(word);
}

// Data is taken as the clock rises. Data that changes while the clock stays high starts (falling) or ends a frame.
void tLarxBoard::driveLanes(u32 previous) {
  const u32 lines = _registers[kLanes];
  for (u32 channel = 0; channel < _model.inputCount; ++channel) {
    tFrontEnd& frontEnd = _frontEnds[channel];
    const u32 data = bit(2 * channel);
    const u32 clock = bit(2 * channel + 1);
    if (takesStatesDirectly()) {
      frontEnd.state = tBitField{kFirstDirectStateBit + channel, 1}.of(lines);
    } else if ((lines & ~previous & clock) != 0) {
      frontEnd.lane.shiftIn((lines & data) != 0);
    } else if ((lines & clock) != 0 && ((lines ^ previous) & data) != 0) {
      if ((lines & data) != 0) takeChannelState(channel);
      frontEnd.lane = {};
    }
  }
}

void tLarxBoard::takeChannelState(u32 channel) {
  tFrontEnd& frontEnd = _frontEnds[channel];
  if (frontEnd.lane.length != kLaneFrameLength) return;
  u32 message = 0;
  // The first bit received is the highest. With 37 bits, the shifts are 29, 20, 11 and 2, which
  // pick the four bytes and skip the acknowledge slot after each and the final stop clock.
  for (u32 left = kLaneFrameLength; left > kLaneSlotLength; left -= kLaneSlotLength) {
    message = message << 8 | static_cast<u8>(frontEnd.lane.bits >> (left - 8));
  }
  // The lanes are clocked together, and one that the driver knows no input for carries an empty frame. An input that
  // it acquires has to be told its state, so the empty frame may not reach one that is enabled, before or after.
  frontEnd.lastFrameWasEmpty = message == kEmptyLaneMessage;
  if (frontEnd.lastFrameWasEmpty) return checkLaneOfEnabledInput(channel);
  const u32* known = std::find(std::begin(kLaneMessages), std::end(kLaneMessages), message);
  // An unknown message is reported and leaves the state as it was.
  if (known == std::end(kLaneMessages)) return _violations.add("unknown lane message " + std::to_string(message));
  frontEnd.state = static_cast<u32>(known - kLaneMessages);
}

void tLarxBoard::checkLaneOfEnabledInput(u32 channel) {
  if (_frontEnds[channel].lastFrameWasEmpty && (_registers[kInputConfig + channel] & kChannelEnable) != 0) {
    _violations.add("empty lane frame for enabled input " + std::to_string(channel));
  }
}

// Time is in nanoseconds and the register keeps the loaded value. A load of 3300 reads 1650 after
// 50 microseconds and 0 from 100 on; the minimum keeps it from wrapping below zero.
u32 tLarxBoard::readCountdown(u32 index) const {
  const u64 ticks = (_now - _countdownLoadTimes[index - kFirstCountdown]) * kCountdownTicksPerMicrosecond / 1000;
  return static_cast<u32>(_registers[index] - std::min<u64>(ticks, _registers[index]));
}

// In eighths of a degree, split unevenly so that reading one field twice gives a wrong sum.
u32 tLarxBoard::readTemperature() const {
  // Each field holds a signed ten-bit number. At 35 degrees, 280 eighths split into 210 and 70.
  // The second part takes up what the first loses to its limit, so the sum is right from -128 to
  // 127.75 degrees.
  constexpr long kLowest = -512, kHighest = 511;
  const long eighths = std::lround(_celsius * 8);
  const long first = std::clamp(eighths * 3 / 4, kLowest, kHighest);
  const long second = std::clamp(eighths - first, kLowest, kHighest);
  return kTemperatureFields[0].place(static_cast<u32>(first)) | kTemperatureFields[1].place(static_cast<u32>(second));
}

f64 tLarxBoard::clockErrorPPM() const {
  return _crystalErrorPPM + kPPMPerTrimStep * (static_cast<f64>(_trim) - kMiddleTrim);
}

f64 tLarxBoard::synthesizerHertz() const {
  return _registers[kTuningWord] * kNominalClock * (1 + clockErrorPPM() * 1e-6) / 0x1p32;
}

// Both divisors are powers of two. At 13.1072 MHz, a divider exponent of 1 and two halvings give
// 13.1072 MHz / 2 / 64 = 102,400 scans per second.
f64 tLarxBoard::scanRate() const {
  return synthesizerHertz() / bit(kAIDividerExponent.of(_registers[kDividers])) /
         (kHighestADCRatio >> kADCRatioHalvings.of(_registers[kADCControl]));
}

f64 tLarxBoard::updateRate() const {
  const u32 control = _registers[kDACControl];
  return synthesizerHertz() / bit(kAODividerExponent.of(_registers[kDividers])) /
         (kHighestDACRatio >> kDACRatioHalvings.of(control)) / bit(kInterpolationExponent.of(control));
}

u32 tLarxBoard::enabledInputs() const { return enabledAmong({&_registers[kInputConfig], _model.inputCount}); }

u32 tLarxBoard::enabledOutputs() const { return enabledAmong({&_registers[kOutputConfig], _model.outputCount}); }

bool tLarxBoard::isLoopedBack() const { return kInternalSource.of(_registers[kADCControl]) >= kFirstOutput; }

// Samples are packed: the span holds one for each enabled output, in ascending order, and a
// disabled output keeps its last code. The arithmetic shift drops the low eight bits and keeps the
// sign.
void tLarxBoard::updateOutputs(std::span<const i32> samples) {
  auto sample = samples.begin();
  for (u32 output = 0; output < _model.outputCount; ++output) {
    if ((enabledOutputs() & bit(output)) != 0) _outputs[output].code = *sample++ >> kSampleShift;
  }
}

f64 tLarxBoard::outputVolts(u32 output) const {
  // Loop-back can select an output that the model does not have; it then reads as 0 V, as does a
  // muted one.
  if (output >= _outputs.size()) return 0;
  const u32 range = kRangeField.of(_registers[kOutputConfig + output]);
  if (range >= kOutputRanges) return 0;
  const tPathError& error = _outputs[output].errors[range];
  // The offset register is signed, in code steps, and applied after the gain. The error's offset
  // comes before the range factor and shrinks with it. On an ideal path, code 0x400000 at unity
  // gain is 6.25 V, or 0.625 V on the second range.
  const f64 code = static_cast<f64>(_outputs[output].code) * _registers[kOutputGain + output] / kUnityGain +
                   static_cast<i32>(_registers[kOutputOffset + output]);
  return (code * kVoltsPerCode * error.gain + error.offsetVolts) * kOutputFactors[range];
}

// The relay chooses between the connector and the internal sources. A looped-back output is a
// constant at its present voltage, so the path has to be asked for again after an update.
tSignal tLarxBoard::getSource(u32 channel) const {
  if (kSourceRelay.of(_frontEnds[channel].relays) != kRelayIn) return _inputs[channel].signal;
  const u32 source = kInternalSource.of(_registers[kADCControl]);
  if (source == kGround) return {};
  return {.volts = source == kReference ? referenceOf(channel) : outputVolts(source - kFirstOutput) * kLoopBackGain};
}

tBoard::tInputPath tLarxBoard::getInputPath(u32 channel) const {
  const tInput& input = _inputs.at(channel);
  const bool isAttenuated = kAttenuatorRelay.of(_frontEnds[channel].relays) == kRelayIn;
  const u32 amplifier = kRangeField.of(_registers[kInputConfig + channel]);
  const f64 gain = static_cast<f64>(_registers[kInputGain + channel]) / kUnityGain;
  return {.source = getSource(channel),
          .rangeFactor = kAmplifierGains[amplifier] * (isAttenuated ? kAttenuation : 1),
          .error = input.errors[amplifier + (isAttenuated ? std::size(kAmplifierGains) : 0)],
          .countsPerVolt = kCountsPerVolt,
          .stepsPerCount = gain,
          .offsetSteps = gain * static_cast<i32>(_registers[kInputOffset + channel]) / kOffsetWordsPerCount,
          .stepShift = kSampleShift};
}

// Flags accumulate until a rising clear bit in the ADC control register, or a reset, removes them.
void tLarxBoard::latchOverload(u32 channel, u32 flag) { _registers.at(kInputStatus + channel) |= bit(flag); }

void tLarxBoard::writeFactoryImage() {
  constexpr u32 kHeader = 3, kPassword = 12, kSecondPassword = 22, kSecondReference = 504;
  constexpr u32 kAreas[] = {44, 256};
  // Within an area. Each channel has a gain word for each of its ranges, then as many offset words.
  constexpr u32 kTrim = 12, kReferenceVolts = 16, kInputWords = 20, kOutputWords = 116;
  constexpr u32 kStoredInputRanges = 6, kBytesPerRange = 8;

  tEEPROMImage& image = _eeprom.image;
  image.put(kHeader, 1, 1);
  putDefaultPasswords(kPassword, kSecondPassword);
  for (const u32 area : kAreas) {
    // Fills only the gain half of each channel's block and leaves the offset half as it is. An
    // input takes 6 * 8 = 48 bytes, so two inputs occupy 20 to 115 and the outputs follow at 116.
    const auto putGains = [&](u32 start, u32 channelCount, u32 rangeCount) {
      for (u32 channel = 0; channel < channelCount; ++channel) {
        image.fill(area + start + channel * rangeCount * kBytesPerRange, rangeCount, kUnityGain);
      }
    };
    image.put(area + kTrim, kMiddleTrim);
    image.putFloat(area + kReferenceVolts, referenceOf(0));
    putGains(kInputWords, _model.inputCount, kStoredInputRanges);
    putGains(kOutputWords, _model.outputCount, kOutputRanges);
  }
  if (_model.inputCount > kChannelsPerReference) image.putFloat(kSecondReference, referenceOf(kChannelsPerReference));
  // Has to come last, since a later change to the image would leave the checksum stale.
  image.mendChecksum();
}

}  // namespace nSim
