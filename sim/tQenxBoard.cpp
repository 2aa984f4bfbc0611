/*
 * Simulates a board with 16-bit registers, many of them behind a window: one port stores a window
 * number and a second port reaches the register that it selects. Windows, direct offsets and
 * serial lines all map to one flat register numbering, while the low offsets go to the timing
 * controller. Only writes to the serial lines and the synthesizer act at once. The scan rate, the
 * enabled channels and the input paths are worked out from the stored words on each call, so a
 * write needs no further updating.
 */
#include "sim/tQenxBoard.h"

#include <algorithm>
#include <optional>

#include "sim/bits.h"

namespace nSim {
namespace {

constexpr u32 kWindowSelect = 18;
constexpr u32 kWindowData = 22;

enum tRegister : u32 {
  kCalibrationSwitches = 1,
  kChannelEnable = 11,
  kConverterMode = 15,
  kSynthesizerData = 18,
  kSignature = 19,
  kOverload = 20,
  // The four banks of eight begin right after the 21 entries of kControlWindows, numbered 0 to 20,
  // so a longer list would need new numbers from here on.
  kGainLow = 21,
  kGainHigh = 29,
  kOffsetLow = 37,
  kOffsetHigh = 45,
  kFirstDirect = 53,
  kSerialOut = 56,
  kSerialIn = 57,
  kSerialSelect = 58,
};
constexpr u32 kBankSize = 8;

// By register number, from 0 and from kFirstDirect.
constexpr u32 kControlWindows[] = {0x0200, 0x5502, 0x0201, 0x0202, 0x0203, 0x020C, 0x020D,
                                   0x5209, 0x5200, 0x5203, 0x0205, 0x0008, 0x0002, 0x000A,
                                   0x0206, 0x520F, 0x0101, 0x5706, 0x5704, 0x0A00, 0x0D01};
constexpr u32 kDirectOffsets[] = {0x100, 0x110, 0x114};
constexpr u32 kWriteOnlyDirectOffset = 0x114;
constexpr std::pair<u32, u32> kBankWindows[] = {
    {0x5900, kGainLow}, {0x5800, kGainHigh}, {0x5908, kOffsetLow}, {0x5808, kOffsetHigh}};
constexpr u32 kSerialLinesWindow = 0x0300;
constexpr u32 kSerialSelectWindow = 0x0301;

constexpr u32 kSerialClock = bit(0);
constexpr u32 kSerialData = bit(1);
constexpr u32 kSelectEEPROM = bit(0);
// One bit for the whole board, whereas the bits below it switch single channels.
constexpr u32 kSourceIsReference = bit(8);
constexpr u32 kHighOversampling = bit(0);
constexpr tBitField kLowByte{0, 8};

constexpr u32 kSignatureValue = 0x9E51;
// 268435456 / 40.96 is 6553600 Hz, and at 128 clocks a scan that makes 51200 scans a second.
constexpr u32 kPowerUpTuningWord = 0x10000000;
constexpr f64 kWordsPerHertz = 40.96;
constexpr f64 kCountsPerVolt = 0x1p23 / 10;
constexpr f64 kStepsPerCount = 128;
constexpr f64 kGainSpread = 0.03;
constexpr f64 kOffsetSpread = 5e-3;

constexpr u32 kEEPROMSize = 256;

std::optional<u32> positionIn(std::span<const u32> list, u32 value) {
  const auto found = std::find(list.begin(), list.end(), value);
  return found != list.end() ? std::optional<u32>(found - list.begin()) : std::nullopt;
}

std::optional<u32> registerAt(u32 window, bool isWrite) {
  // One window serves two registers, so what was last driven onto the lines stays apart from what
  // the EEPROM answers.
  if (window == kSerialLinesWindow) return isWrite ? kSerialOut : kSerialIn;
  if (window == kSerialSelectWindow) return kSerialSelect;
  for (const auto& [firstWindow, firstRegister] : kBankWindows) {
    // The subtraction is unsigned, so a window below the bank wraps to a huge number and fails the
    // test as well. Window 0x5803 misses 0x5900 that way, then lies 3 past 0x5800 and gives
    // register 29 + 3 = 32.
    if (window - firstWindow < kBankSize) return firstRegister + window - firstWindow;
  }
  return positionIn(kControlWindows, window);
}

}  // namespace

tQenxBoard::tQenxBoard(const tModel& model, u64 seed)
    : tBoard(model, seed, kEEPROMSize, 1, 1 / (kCountsPerVolt * kStepsPerCount)) {
  // Braces evaluate from left to right, so the gain error is always drawn before the offset error.
  // One pair fills all ranges of an input, with a gain between 0.97 and 1.03.
  for (tInput& input : _inputs) input.errors.fill({1 + _random.within(kGainSpread), _random.within(kOffsetSpread)});
  writeFactoryImage();
  resetLogic();
}

u32 tQenxBoard::getTuningWord() {
  const auto lock = enter();
  return _tuningWord;
}

bool tQenxBoard::decode(tAccess& access) {
  if (access.region != kRegisters || access.width != 16) return false;
  if (access.offset <= tTimingController::kLastOffset) return _timing.perform(access);
  if (access.offset == kWindowSelect) {
    if (access.isWrite) _window = access.value;
    return access.isWrite;
  }
  if (access.offset == kWindowData) {
    const std::optional<u32> index = registerAt(_window, access.isWrite);
    if (!index) return false;
    if (*index == kSignature || *index == kSerialIn) return accessRegister(access, *index, kReadOnly);
    return accessRegister(access, *index, *index == kOverload ? kReadWrite : kWriteOnly);
  }
  const std::optional<u32> direct = positionIn(kDirectOffsets, access.offset);
  return direct && accessRegister(access, kFirstDirect + *direct,
                                  access.offset == kWriteOnlyDirectOffset ? kWriteOnly : kReadWrite);
}

u32 tQenxBoard::readRegister(u32 index) const {
  if (index == kSignature) return kSignatureValue;
  if (index == kSerialIn) return _eeprom.getDataOut() ? kSerialData : 0;
  return _registers.at(index);
}

void tQenxBoard::onRegisterWritten(u32 index, u32 /*previous*/) {
  const u32 value = _registers[index];
  // Clock and data come from the same word, so the write that raises the clock also supplies the
  // bit that is taken.
  if (index == kSerialOut) _eeprom.setLines((value & kSerialClock) != 0, (value & kSerialData) != 0, _now);
  if (index == kSerialSelect) _eeprom.setSelect((value & kSelectEEPROM) != 0, _now);
  // The most significant byte goes first: 0x10, 0, 0, 0 gives 0x10000000. The word, and the scan
  // rate with it, changes after each byte and not just after the fourth.
  if (index == kSynthesizerData) _tuningWord = _tuningWord << 8 | kLowByte.of(value);
}

void tQenxBoard::resetLogic() {
  tBoard::resetLogic();
  _tuningWord = kPowerUpTuningWord;
}

f64 tQenxBoard::scanRate() const {
  return _tuningWord / kWordsPerHertz / ((_registers[kConverterMode] & kHighOversampling) != 0 ? 256 : 128);
}

u32 tQenxBoard::enabledInputs() const { return _registers[kChannelEnable] & allOnes(_model.inputCount); }

tBoard::tInputPath tQenxBoard::getInputPath(u32 channel) const {
  const tInput& input = _inputs.at(channel);
  const u32 switches = _registers[kCalibrationSwitches];
  const tSignal internal{.volts = (switches & kSourceIsReference) != 0 ? referenceOf(channel) : 0};
  // The gain has 24 bits, of which the high register gives only its low byte. The offset has 32
  // bits and is signed.
  const u32 gainWord = kLowByte.of(_registers[kGainHigh + channel]) << 16 | _registers[kGainLow + channel];
  const auto offsetWord = static_cast<i32>(_registers[kOffsetHigh + channel] << 16 | _registers[kOffsetLow + channel]);
  const f64 gain = static_cast<f64>(gainWord) / kUnityGain;
  // The offset is scaled by the gain too, as if subtracted ahead of it: a word of 256 shifts the
  // result by -256 steps at unity gain, which is 2 counts, and by -512 steps at twice that gain.
  return {.source = (switches & bit(channel)) != 0 ? internal : input.signal,
          .rangeFactor = 1,
          .error = input.errors[0],
          .countsPerVolt = kCountsPerVolt,
          .stepsPerCount = kStepsPerCount * gain,
          .offsetSteps = -gain * offsetWord,
          .stepShift = 0};
}

// Bits are only added here, so an overload outlasts the sample that caused it. Flag 1 of channel 3
// sets bit 3 + 8 = 11.
void tQenxBoard::latchOverload(u32 channel, u32 flag) { _registers[kOverload] |= bit(channel + kBankSize * flag); }

void tQenxBoard::writeFactoryImage() {
  constexpr u32 kFormatAddress = 5, kFormat = 4;
  // The two bytes at 11 hold 162, the address of the reference. Its float takes four bytes, so the
  // second gain table follows directly at 166.
  constexpr u32 kReferencePointer = 11, kReference = 162;
  constexpr u32 kExternalAreaPointer = 23, kExternalArea = 140;
  constexpr u32 kGainTables[] = {54, 166};
  constexpr u32 kPassword = 130, kSecondPassword = 246;

  tEEPROMImage& image = _eeprom.image;
  image.put(kFormatAddress, kFormat, 1);
  image.put(kReferencePointer, kReference, 2);
  image.put(kExternalAreaPointer, kExternalArea, 2);
  image.putFloat(kReference, referenceOf(0));
  for (const u32 table : kGainTables) image.fill(table, kBankSize, kUnityGain);
  putDefaultPasswords(kPassword, kSecondPassword);
  // Has to come last, as the sum covers every byte written above.
  image.mendChecksum();
}

}  // namespace nSim
