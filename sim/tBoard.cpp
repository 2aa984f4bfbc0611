/*
 * Simulates what the board families share: registers, EEPROM, timing and analog inputs. Most entry
 * points begin with enter, which takes the mutex, moves the time on and lets the runs catch up, so
 * callers see the state as of now. Bus accesses pass through perform, where decode finds their
 * target and faults, recording and the watcher come in. The runs in turn call back into takeScans
 * for their samples, with the mutex already held.
 */
#include "sim/tBoard.h"

#include <bit>
#include <cmath>
#include <numbers>

#include "platform/os/tClock.h"
#include "sim/bits.h"

namespace nSim {
namespace {

constexpr f64 kNominalReference = 5;
constexpr f64 kReferenceSpread = 0.04;
constexpr f64 kPeakNoiseCounts = 50;
constexpr u32 kWholeChipProtected = 3;

// Turns by a fixed angle per sample, which costs far less than a sine for each.
struct tOscillator {
  tOscillator(f64 amplitude, f64 cycles, f64 cyclesPerSample)
      : sine(amplitude * std::sin(toAngle(cycles))),
        cosine(amplitude * std::cos(toAngle(cycles))),
        stepSine(std::sin(toAngle(cyclesPerSample))),
        stepCosine(std::cos(toAngle(cyclesPerSample))) {}

  // Whole turns are dropped, so that a large count of cycles does not cost the sine its precision:
  // 1000.25 cycles become a quarter turn.
  static f64 toAngle(f64 cycles) { return 2 * std::numbers::pi * (cycles - std::floor(cycles)); }

  f64 next() {
    // The old sine is kept because the cosine's step needs it after sine has been overwritten.
    const f64 present = sine;
    sine = present * stepCosine + cosine * stepSine;
    cosine = cosine * stepCosine - present * stepSine;
    return present;
  }

  f64 sine, cosine, stepSine, stepCosine;
};

// Rounds and saturates. Shifted to be positive, a number is rounded by a plain conversion, which is much the quickest.
i32 toSample(f64 steps, u32 stepShift) {
  // With a stepShift of 16, half is 32768 and results run from -32768 to 32767 before the shift.
  // 1.6 steps become 32770.1, are cut to 32770 and end as 2.
  const i64 half = i64{1} << (31 - stepShift);
  const f64 highest = static_cast<f64>(2 * half - 1);
  const f64 shifted = steps + (static_cast<f64>(half) + 0.5);
  // Limits come before the conversion, since converting a number that does not fit is undefined.
  const f64 notNegative = shifted > 0 ? shifted : 0;
  return static_cast<i32>((static_cast<i64>(notNegative < highest ? notNegative : highest) - half) << stepShift);
}

}  // namespace

// The product ID goes into the seed's upper half, so two models with one seed still differ. _epoch
// copies _now, which must therefore be declared before it.
tBoard::tBoard(const tModel& model, u64 seed, u32 eepromSize, u32 referenceCount, f64 voltsPerSampleUnit)
    : _model(model),
      _now(tClock::now()),
      _random(seed ^ u64{model.productID} << 32),
      _inputs(model.inputCount),
      _eeprom(eepromSize, _violations),
      _timing(*this, _faults),
      _epoch(_now),
      _voltsPerSampleUnit(voltsPerSampleUnit),
      _references(referenceCount) {
  for (f64& reference : _references) reference = kNominalReference + _random.within(kReferenceSpread);
  // A generator for each input keeps its noise independent of which other channels are enabled.
  for (tInput& input : _inputs) input.noise = tRandom(_random.next());
}

// The caller must keep the returned lock for as long as it uses the state. The mutex is not
// recursive, so code that holds it must not call another method that enters. While the board is
// silent, time moves on but the runs do not.
std::unique_lock<std::mutex> tBoard::enter() {
  std::unique_lock lock(_mutex);
  _now = std::max(_now, tClock::now());
  if (_isAnswering) _timing.runUntil(_now);
  return lock;
}

void tBoard::connect(u32 channel, const tSignal& signal) {
  const auto lock = enter();
  _inputs.at(channel).signal = signal;
}

f64 tBoard::toVolts(u32 channel, f64 sample) {
  const auto lock = enter();
  return sample * _voltsPerSampleUnit / getInputPath(channel).rangeFactor;
}

f64 tBoard::getSampleRate() {
  const auto lock = enter();
  return scanRate();
}

f64 tBoard::getReferenceVolts(u32 channel) {
  const auto lock = enter();
  return referenceOf(channel);
}

void tBoard::setReferenceVolts(u32 channel, f64 volts) {
  const auto lock = enter();
  _references.at(referenceIndexOf(channel)) = volts;
}

void tBoard::setInputError(u32 channel, const tPathError& error) {
  const auto lock = enter();
  _inputs.at(channel).errors.fill(error);
}

void tBoard::removeImperfections() {
  // Takes no lock here, because setInputError takes it for each channel.
  for (u32 channel = 0; channel < _model.inputCount; ++channel) setInputError(channel, {});
}

u32 tBoard::getRegister(u32 index) {
  const auto lock = enter();
  return showRegister(index);
}

void tBoard::setRegister(u32 index, u32 value) {
  const auto lock = enter();
  storeRegister(index, value);
}

u32 tBoard::getTimingRegister(u32 window) {
  const auto lock = enter();
  return _timing.getLatched(window);
}

u32 tBoard::getAIStatus() {
  const auto lock = enter();
  return _timing.getAIStatus();
}

u32 tBoard::getAOStatus() {
  const auto lock = enter();
  return _timing.getAOStatus();
}

bool tBoard::isAcquiring() {
  const auto lock = enter();
  return _timing.acquisition.isRunning();
}

bool tBoard::isGenerating() {
  const auto lock = enter();
  return _timing.generation.isRunning();
}

u64 tBoard::getAcquisitionProgress() {
  const auto lock = enter();
  return _timing.acquisition.getProgress();
}

u64 tBoard::getGenerationProgress() {
  const auto lock = enter();
  return _timing.generation.getProgress();
}

tEEPROMImage tBoard::getEEPROM() {
  const auto lock = enter();
  return _eeprom.image;
}

void tBoard::setEEPROM(const tEEPROMImage& image) {
  const auto lock = enter();
  const std::size_t size = _eeprom.image.bytes.size();
  _eeprom.image = image;
  // The chip keeps its size: a longer image is cut and a shorter one extended.
  _eeprom.image.bytes.resize(size);
}

bool tBoard::isEEPROMProtected() {
  const auto lock = enter();
  return _eeprom.protection != 0;
}

void tBoard::protectEEPROM(bool isProtected) {
  const auto lock = enter();
  _eeprom.protection = isProtected ? kWholeChipProtected : 0;
}

u32 tBoard::getPageWriteCount() {
  const auto lock = enter();
  return _eeprom.getPageWriteCount();
}

void tBoard::recordTraffic(bool isOn) {
  const auto lock = enter();
  _isRecording = isOn;
  _traffic.clear();
}

tTraffic tBoard::takeTraffic() {
  const auto lock = enter();
  return std::exchange(_traffic, {});
}

u64 tBoard::getAccessCount() {
  const auto lock = enter();
  return _accessCount;
}

void tBoard::watchBus(tWatcher watcher) {
  const auto lock = enter();
  // Shared ownership lets perform finish a call to the old watcher while a new one is being set.
  _watcher = watcher ? std::make_shared<tWatcher>(std::move(watcher)) : nullptr;
}

std::vector<std::string> tBoard::takeViolations() {
  // Locks without enter, so that asking for violations does not move the runs on.
  const std::lock_guard lock(_mutex);
  return _violations.take();
}

void tBoard::setFault(tFault fault) {
  const auto lock = enter();
  _faults.set(fault);
}

void tBoard::stick(const tStuckBits& bits) {
  const auto lock = enter();
  _stuckBits.push_back(bits);
}

// Leaves latched events alone and does not wake a silent board; that takes answerAgain.
void tBoard::repair() {
  const auto lock = enter();
  _faults = {};
  _stuckBits.clear();
}

void tBoard::raiseAIStatus(u32 bits) {
  const auto lock = enter();
  _timing.acquisition.events |= bits;
}

void tBoard::raiseAOStatus(u32 bits) {
  const auto lock = enter();
  _timing.generation.events |= bits;
}

void tBoard::raiseOverload(u32 channel, u32 flag) {
  const auto lock = enter();
  latchOverload(channel, flag);
}

void tBoard::stopAnswering(u64 afterAccesses) {
  const auto lock = enter();
  // The access that reaches this count is still answered. At a count of 10, stopping after 3 lets
  // accesses 11 to 13 through. Zero needs the line below, because the count would already be past
  // the mark at the next access.
  _lastAnsweredAccess = _accessCount + afterAccesses;
  if (afterAccesses == 0) fallSilent();
}

void tBoard::answerAgain() {
  const auto lock = enter();
  _isAnswering = true;
  _lastAnsweredAccess = ~u64{0};
}

bool tBoard::isAnswering() {
  const auto lock = enter();
  return _isAnswering;
}

void tBoard::cutPowerAtPageWrite(u32 ordinal, u32 bytesStored) {
  const auto lock = enter();
  _eeprom.losePowerAtPageWrite(ordinal, bytesStored);
}

void tBoard::powerCycle() {
  {
    const auto lock = enter();
    _eeprom.losePowerAtPageWrite(0, 0);
    losePower();
  }
  answerAgain();
}

u32 tBoard::read(u32 region, u32 offset, u32 width) {
  // A read starts out as all ones, and that is what the caller gets if nobody answers: 0xFFFF for
  // a width of 16.
  return perform({.isWrite = false, .region = region, .offset = offset, .width = width, .value = allOnes(width)});
}

void tBoard::write(u32 region, u32 offset, u32 width, u32 value) {
  perform({.isWrite = true, .region = region, .offset = offset, .width = width, .value = value & allOnes(width)});
}

u64 tBoard::advance() {
  // Entering does the catching up; what remains is to tell when to come back.
  const auto lock = enter();
  return _timing.getNextEventTime();
}

bool tBoard::isInterrupting() {
  const auto lock = enter();
  return _isAnswering && _timing.isInterrupting();
}

void tBoard::connectInputDMA(iSampleSink* sink) {
  const auto lock = enter();
  // The board does not own the sink and uses it whenever the runs catch up, so it must outlive the
  // connection. Null disconnects it.
  _timing.acquisition.sink = sink;
}

void tBoard::connectOutputDMA(iSampleSource* source) {
  const auto lock = enter();
  _timing.generation.source = source;
}

// Decoding comes before the count and the power loss, so the access that silences the board still
// takes effect. An access to a silent board is counted, and recorded if recording is on, but not
// decoded.
u32 tBoard::perform(tAccess access) {
  auto lock = enter();
  access.time = _now;
  if (_isAnswering && !decode(access)) _violations.add("the board does not decode a " + access.toString());
  if (++_accessCount == _lastAnsweredAccess) fallSilent();
  if (_eeprom.takePowerLoss()) fallSilent();
  // A run that has just started, or changed its rate, learns when its next tick is due.
  if (access.isWrite && _isAnswering) _timing.runUntil(_now);

  if (!_isRecording && _watcher == nullptr) return access.value;
  access.wasBusLocked = tExecutionContext::isIn(tExecutionContext::kBusLocked);
  if (_isRecording) _traffic.push_back(access);
  // The copy keeps the watcher alive, and the lock is dropped so that it may call the board's own
  // methods.
  if (const std::shared_ptr<tWatcher> watcher = _watcher) {
    lock.unlock();
    (*watcher)(access);
  }
  return access.value;
}

bool tBoard::accessRegister(tAccess& access, u32 index, tDirection direction) {
  // Filled in before the direction is checked, so a refused access still shows where it was aimed.
  access.target = tAccess::kBoardRegister;
  access.index = index;
  if ((direction & (access.isWrite ? kWriteOnly : kReadOnly)) == 0) return false;
  if (access.isWrite) {
    storeRegister(index, access.value);
  } else {
    // The value came in as all ones of the access width, so this also cuts the register to that
    // width.
    access.value &= showRegister(index);
  }
  return true;
}

void tBoard::storeRegister(u32 index, u32 value) {
  // When the hook runs, the register already holds the new value; the old one is passed along for
  // comparison.
  onRegisterWritten(index, std::exchange(_registers.at(index), value));
}

u32 tBoard::showRegister(u32 index) const {
  u32 value = readRegister(index);
  for (const tStuckBits& stuck : _stuckBits) {
    // A register of 0x12 with mask 0x03 stuck at 0x01 reads 0x11. Where entries overlap, the later
    // one wins. The stored register is untouched.
    if (stuck.index == index) value = (value & ~stuck.mask) | (stuck.value & stuck.mask);
  }
  return value;
}

// Expects the mutex to be held. The registers keep their values, but the runs are halted and must
// be armed and started anew.
void tBoard::fallSilent() {
  _isAnswering = false;
  _timing.acquisition.halt();
  _timing.generation.halt();
  _eeprom.abandonTransaction();
}

void tBoard::resetLogic() {
  // Cleared directly, without a call to onRegisterWritten.
  _registers = {};
  _timing.reset();
  _eeprom.abandonTransaction();
}

void tBoard::putDefaultPasswords(u32 ownersAddress, u32 secondAddress) {
  _eeprom.image.putText(ownersAddress, "ZV");
  _eeprom.image.putText(secondAddress, "KZRW");
}

// Samples are interleaved by scan but filled channel by channel. With inputs 0 and 2 enabled the
// stride is 2: input 0 fills places 0, 2, 4 and input 2 fills 1, 3, 5. With none enabled the loop
// skips them all, so the zero stride is not used.
void tBoard::takeScans(std::span<i32> samples, f64 firstTime) {
  const u32 enabled = enabledInputs();
  const u32 stride = std::popcount(enabled);
  const f64 seconds = (firstTime - static_cast<f64>(_epoch)) * 1e-9;
  u32 position = 0;
  for (u32 channel = 0; channel < _model.inputCount; ++channel) {
    if ((enabled & bit(channel)) == 0) continue;
    const tInputPath path = getInputPath(channel);
    const tSignal& source = path.source;
    // Judged by the signal's greatest possible swing, not by the samples of this block.
    if ((std::abs(source.volts) + std::abs(source.amplitude)) * path.rangeFactor > kFullScaleVolts) {
      latchOverload(channel, 0);
    }

    const f64 stepsPerConverterVolt = path.countsPerVolt * path.stepsPerCount;
    const f64 stepsPerVolt = path.rangeFactor * path.error.gain * stepsPerConverterVolt;
    // The offset error is not scaled by the range factor or the gain error, unlike the signal.
    const f64 level = source.volts * stepsPerVolt + path.error.offsetVolts * stepsPerConverterVolt + path.offsetSteps;
    const f64 peakNoise = kPeakNoiseCounts * path.stepsPerCount;
    // A copy, which has to be stored back after the fill; otherwise the next block would repeat
    // the same noise.
    tRandom noise = _inputs[channel].noise;
    const auto fill = [&](auto&& swing) {
      for (std::size_t i = position; i < samples.size(); i += stride) {
        samples[i] = toSample(level + swing() + peakNoise * noise.noise(), path.stepShift);
      }
    };
    if (source.amplitude == 0) {
      fill([] { return 0.0; });
    } else {
      // The phase is worked out anew from the time since _epoch, so a tone runs on smoothly from
      // block to block and rounding errors in the stepping do not build up beyond one.
      tOscillator tone(source.amplitude * stepsPerVolt, source.hertz * seconds, source.hertz / scanRate());
      fill([&] { return tone.next(); });
    }
    _inputs[channel].noise = noise;
    ++position;
  }
}

}  // namespace nSim
