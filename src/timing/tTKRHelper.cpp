/*
 * Programs the timing controller in register sequences that run under the chip's bus lock, through
 * a tTKRAccessors bound to the operation's status. Sequences call one another while the lock is
 * held, as resetAll does with resetAI, so its holder must be able to take it again. A group lock
 * is taken before the bus lock and released after it. Configuration is announced by a start and an
 * end command, which a bracket object writes. Programming relies on the shadows that the resets
 * leave behind, and arming comes after programming.
 */
#include "timing/tTKRHelper.h"

#include <algorithm>
#include <limits>

#include "timing/tTKRAccessors.h"

namespace nKTVIBR100 {

using namespace nTiming;
using nKTTKR200::tTKR;

namespace {

constexpr tOrigin kOrigin{"ktdtkrp", "tTKRHelper"};

constexpr i32 kBothGroupsTimeoutMilliseconds = 1000;
constexpr u32 kSmallestSecondCount = 2;
constexpr u32 kDefaultAnalogTriggerSelection = 1;

// Runs a sequence under the bus lock, shadow updates included: the interrupt check changes shadows too.
template <class Sequence>
void runLocked(tTKR& chip, tStatus2& status, Sequence&& sequence) {
  // The accessors share the caller's status, so once one write fails, the later ones of the
  // sequence do nothing.
  chip.runLocked(&status, [&] { sequence(tTKRAccessors(chip, &status)); });
}

template <class Sequence>
void runLocked(tTKR& chip, tTKR::tGroupLock& group, tStatus2& status, Sequence&& sequence) {
  // If the group cannot be had, the sequence does not run and there is nothing to release.
  if (!group.acquire(&status)) return;
  runLocked(chip, status, sequence);
  // Takes no status, so the group is given back after a failed sequence too.
  group.release();
}

// The chip takes its acknowledgements one at a time.
void acknowledge(const tTKR::tDirectWord& word, std::initializer_list<u8> positions, tStatus2& status) {
  // These words have no shadow, so each write carries exactly one bit: positions 5 and 6 go out as
  // 0x0020 and then 0x0040.
  for (const u8 position : positions) word.write(1U << position, &status);
}

// What the AI and the AO interrupt side differ in.
struct tInterruptSide {
  tCommand reset;
  tRegister registerA;
  // Set to 1 only after its whole register has been zeroed.
  tField setBit;
  tRegister registerB;
  tField clearedByte;
  // Both must lie in the same register, because only the second one is flushed.
  std::array<tField, 2> enables;
  // The positions that differ between the sides; 14 and 15 are added for both.
  std::array<u8, 2> ownAcknowledgements;
};

constexpr tInterruptSide kAIInterruptSide{
    .reset = kResetAIInterruptSide,
    .registerA = kAIInterruptSideA,
    .setBit = bit(kIndex43, 8),
    .registerB = kAIInterruptSideB,
    .clearedByte = bits(kIndex48, 0, 7),
    .enables = {bit(kRegister73, 6), bit(kRegister73, 8)},
    .ownAcknowledgements = {5, 6},
};
constexpr tInterruptSide kAOInterruptSide{
    .reset = kResetAOInterruptSide,
    .registerA = kAOInterruptSideA,
    .setBit = bit(kIndex44, 8),
    .registerB = kAOInterruptSideB,
    .clearedByte = bits(kIndex51, 0, 7),
    .enables = {bit(kRegister75, 9), bit(kRegister75, 10)},
    .ownAcknowledgements = {1, 2},
};

// Brings one interrupt side to its starting state: reset command, registers to zero, enables off,
// old interrupts acknowledged. The side's table supplies the registers, so AI and AO go through
// the same order of writes.
void initInterruptSide(tTKR& chip, const tInterruptSide& side, const tTKR::tDirectWord& word, tStatus2& status) {
  runLocked(chip, status, [&](tTKRAccessors registers) {
    chip.writeResetRegister(side.reset, &status);
    for (const tRegister& target : {side.registerA, side.setBit.owner, side.registerB, side.clearedByte.owner}) {
      registers.write(target, 0);
    }
    // Only staged here; the flush of the second enable sends both. The register's other enables
    // keep their shadow values and are cleared by resetAI or resetAO.
    registers.setField(side.enables[0], 0);
    registers.writeField(side.enables[1], 0);
    registers.writeField(side.setBit, 1);
    // On the AI side this covers 5, 6, 14 and 15; resetAI acknowledges 7 to 13.
    acknowledge(word, {side.ownAcknowledgements[0], side.ownAcknowledgements[1], 14, 15}, status);
    registers.writeField(side.clearedByte, 0);
  });
}

// Gives null for a selector of the other side, which switchInterrupt turns into a bad parameter
// error.
const tField* aiInterruptEnable(u32 selector) {
  if (selector == tTKRHelper::kAICompletionInterrupt) return &kAICompletionEnable;
  return selector == tTKRHelper::kAIErrorInterrupt ? &kAIErrorEnable : nullptr;
}

const tField* aoInterruptEnable(u32 selector) {
  if (selector == tTKRHelper::kAOCompletionInterrupt) return &kAOCompletionEnable;
  return selector == tTKRHelper::kAOErrorInterrupt ? &kAOErrorEnable : nullptr;
}

// Shared by the four enable and disable operations. Each passes its own refusalLine, so the error
// tells which of them refused the selector. The field write leaves the other enables in the
// register as the shadow has them.
void switchInterrupt(tTKR& chip, const tField* enable, bool isOn, i32 refusalLine, tStatus2& status) {
  if (enable == nullptr) return kOrigin.raise(status, kErrorBadParameter, refusalLine);
  runLocked(chip, status, [&](tTKRAccessors registers) { registers.writeField(*enable, isOn); });
}

}  // namespace

// Tells the chip, for a scope under the bus lock, that one of its sides is being configured.
template <u16 kStart, u16 kEnd>
class tTKRHelper::tConfigurationBracket {
 public:
  // The start command goes out here and the end command in the destructor, so an early return
  // cannot leave the configuration open. Declare the bracket inside the locked sequence, so that
  // it ends before the lock is released.
  tConfigurationBracket(tTKR& chip, tStatus2& status) : _chip(chip), _status(status) {
    _chip.writeResetRegister(kStart, &_status);
  }
  ~tConfigurationBracket() { _chip.writeResetRegister(kEnd, &_status); }
  // A copy would write the end command a second time.
  tConfigurationBracket(const tConfigurationBracket&) = delete;
  tConfigurationBracket& operator=(const tConfigurationBracket&) = delete;

 private:
  tTKR& _chip;
  tStatus2& _status;
};

class tTKRHelper::tAIConfigurationBracket : public tConfigurationBracket<kAIConfigurationStart, kAIConfigurationEnd> {
  using tConfigurationBracket::tConfigurationBracket;
};

class tTKRHelper::tAOConfigurationBracket : public tConfigurationBracket<kAOConfigurationStart, kAOConfigurationEnd> {
  using tConfigurationBracket::tConfigurationBracket;
};

// On the AI side the bracket closes before the writes that it announces.
void tTKRHelper::announceAIConfiguration(tStatus2& status) { const tAIConfigurationBracket bracket(_chip, status); }

// The whole chip.

void tTKRHelper::initialize(tStatus2& status) {
  // The outer lock makes the whole start-up one locked step, although each operation called here
  // locks for itself as well.
  runLocked(_chip, status, [&](tTKRAccessors registers) {
    registers.writeField(bits(kRegister11, 0, 7), 0);
    registers.writeField(bits(kRegister10, 0, 7), 0);
    initAIInterruptSide(status);
    initAOInterruptSide(status);
    resetAll(status);
  });
}

// Each writeField is forced and sends the whole register, so the chip sees seven writes in this
// order, the repeated polarity included. Bit 15 is set last, when the other fields are in place.
void tTKRHelper::initInterruptControl(u32 polarity, tStatus2& status) {
  runLocked(_chip, status, [&](tTKRAccessors registers) {
    registers.writeField(kInterruptOutputPolarity, polarity);
    registers.writeField(bits(kInterruptControl, 8, 10), 0);
    registers.writeField(bit(kInterruptControl, 1), 0);
    registers.writeField(bit(kInterruptControl, 11), 1);
    registers.writeField(kInterruptOutputPolarity, polarity);
    registers.writeField(bits(kInterruptControl, 12, 14), 0);
    registers.writeField(bit(kInterruptControl, 15), 1);
  });
}

void tTKRHelper::initAIInterruptSide(tStatus2& status) {
  initInterruptSide(_chip, kAIInterruptSide, _chip.aiAcknowledge, status);
}

void tTKRHelper::initAOInterruptSide(tStatus2& status) {
  initInterruptSide(_chip, kAOInterruptSide, _chip.aoAcknowledge, status);
}

void tTKRHelper::resetAll(tStatus2& status) {
  runLocked(_chip, status, [&](tTKRAccessors registers) {
    // The two resets come first because they zero registers that selectAIDefaults fills in further
    // down, such as kIndex8 and kRegister77.
    resetAI(status);
    resetAO(status);
    // kIndex57 is shared: bits 4 and 5 belong to initializeAOFields, 6 and 7 to selectAIDefaults.
    // Change it bit by bit, never as a whole.
    registers.setBits(kIndex57, {8, 9, 11, 12});
    registers.flush(kIndex57);
    registers.clearBits(kIndex59, {0, 1});
    registers.flush(kIndex59);
    _chip.synchronize(&status);
    setAnalogTriggerSelect(kDefaultAnalogTriggerSelection, 0, status);
    selectAIDefaults(status);
    // Both FIFOs are emptied at the end, after the registers have been set.
    pulseWriteStrobe1Locked(status);
    pulseWriteStrobe(kClearAOFIFOStrobe, status);
  });
}

void tTKRHelper::resetAI(tStatus2& status) {
  runLocked(_chip, status, [&](tTKRAccessors registers) {
    _chip.writeResetRegister(kResetAI, &status);
    announceAIConfiguration(status);
    // Bits 6 and 8 are left to initAIInterruptSide. The completion and error enables, bits 0 and
    // 5, are cleared, so interrupts must be enabled again after a reset.
    registers.clearBits(kRegister73, {0, 1, 2, 3, 4, 5, 7});
    registers.flush(kRegister73);
    acknowledge(_chip.aiAcknowledge, {7, 8, 9, 10, 11, 12, 13}, status);
    // All bits of register 8 are one-shot and leave the shadow once written, so this sends
    // something only if a staged command was never flushed.
    registers.write(kRegister8, 0, kIfChanged);
    _chip.aiCommand.write(0, &status);
    // Zero and the two bits are staged together, so the chip gets a single write of 0x000C.
    registers.setRegister(kRegister12, 0);
    registers.setBits(kRegister12, {2, 3});
    registers.flush(kRegister12);
    for (const tRegister& target : {kRegister13, kRegister87, kIndex8, kRegister77, kRegister62, kRegister63}) {
      registers.write(target, 0);
    }
  });
}

void tTKRHelper::resetAO(tStatus2& status) {
  runLocked(_chip, status, [&](tTKRAccessors registers) {
    _chip.writeResetRegister(kResetAO, &status);
    { const tAOConfigurationBracket closedAtOnce(_chip, status); }
    // The halt is sent before the registers are zeroed. Its bit is one-shot, so the zero written
    // to kRegister9 below does not repeat it.
    registers.writeField(kAOHalt, 1);
    for (const tRegister& target :
         {kRegister78, kRegister9, kAODirectWord, kIndex25, kRegister39, kIndex27, kRegister70, kIndex29, kIndex30}) {
      registers.write(target, 0);
    }
    // Bits 9 and 10 are left to initAOInterruptSide.
    registers.clearBits(kRegister75, {0, 1, 2, 3, 4, 5, 6, 8});
    registers.flush(kRegister75);
    // Has to follow the loop above, which zeroes the same register.
    registers.writeField(bit(kRegister78, 4), 1);
    acknowledge(_chip.aoAcknowledge, {3, 4, 7, 8, 9, 10, 11, 12, 13}, status);
  });
}

void tTKRHelper::pulseWriteStrobe(u32 index, tStatus2& status) {
  // Checked before the lock is taken; valid indexes are 0 to 3.
  if (index >= kWriteStrobes.size()) return kOrigin.raise(status, kErrorBadParameter, 2465);
  runLocked(_chip, status, [&](tTKRAccessors registers) {
    // The strobe registers are wholly one-shot, so the bit has left the shadow since the last
    // pulse and setting it is a change again.
    registers.setBits(kWriteStrobes[index], {0});
    registers.flush(kWriteStrobes[index], kIfChanged);
  });
}

void tTKRHelper::setAnalogTriggerSelect(u32 selection, u32 enable, tStatus2& status) {
  runLocked(_chip, status, [&](tTKRAccessors registers) {
    announceAIConfiguration(status);
    // The selection has three bits, so it must be 0 to 7; a larger value would reach into the bits
    // above. The enable is written last, once the selection is on the chip.
    registers.writeField(kAnalogTriggerSelection, selection);
    registers.writeField(bit(kIndex55, 4), 1);
    registers.writeField(kAnalogTriggerEnable, enable);
  });
}

// The AI side.

// What the boards' wiring fixes, the same for every acquisition.
void tTKRHelper::selectAIDefaults(tStatus2& status) {
  runLocked(_chip, status, [&](tTKRAccessors registers) {
    announceAIConfiguration(status);
    registers.clearBits(kIndex57, {6, 7});
    // These four fields stage 3, 2, 2 and 3 at bits 0, 2, 4 and 8. From a zeroed shadow that makes
    // 0x032B.
    registers.setField(bits(kIndex8, 0, 1), 3);
    registers.setField(bits(kIndex8, 2, 3), 2);
    registers.setField(bits(kIndex8, 4, 5), 2);
    registers.setField(bits(kIndex8, 8, 9), 3);
    registers.clearBits(kRegister77, {4, 7, 8, 10, 11, 12, 13});
    registers.setBits(kRegister77, {5, 14, 15});
    // Everything above was only staged, so each register changes on the chip in one write.
    for (const tRegister& target : {kIndex57, kIndex8, kRegister77}) registers.flush(target);

    announceAIConfiguration(status);
    registers.writeField(bit(kRegister13, 12), 0);
    registers.writeField(bits(kIndex8, 6, 7), 0);
  });
}

// Sets up an acquisition without arming it; writeAIRegister8BitsLocked does that afterwards. Each
// group of writes has its own announcement. Fields not named here keep their shadow values, so
// resetAI should have run before.
void tTKRHelper::programAITiming(const tAITiming& timing, tStatus2& status) {
  runLocked(_chip, status, [&](tTKRAccessors registers) {
    // Needed again for each acquisition, because resetAI zeroes kIndex8 and kRegister77.
    selectAIDefaults(status);

    announceAIConfiguration(status);
    registers.writeField(bits(kRegister87, 6, 7), 0);

    announceAIConfiguration(status);
    registers.writeField(kAIExternalGateSource, timing.externalGateSource);

    // The triggers.
    announceAIConfiguration(status);
    registers.writeField(bit(kRegister12, 0), 1);
    registers.setField(kAIStartTriggerSource, timing.startTriggerSource);
    registers.setField(kAIStartTriggerPolarity, timing.startTriggerPolarity);
    // From a zeroed shadow, start source 3 with polarity 1 gives 0x8063: the source in bits 0 to
    // 4, these two bits, and the polarity in bit 15.
    registers.setBits(kRegister63, {5, 6});
    // Without a second count the reference trigger's bits stay as the shadow has them, which is
    // zero after resetAI.
    if (timing.usesSecondCount) {
      registers.setField(kAIReferenceTriggerSource, timing.referenceTriggerSource);
      registers.setField(kAIReferenceTriggerPolarity, timing.referenceTriggerPolarity);
      registers.setBits(kRegister63, {12, 13});
    }
    registers.flush(kRegister63);

    // The counts. A counter is loaded with one less than it is to count.
    announceAIConfiguration(status);
    registers.writeField(kAIContinuous, timing.isContinuous);
    if (timing.usesSecondCount) {
      registers.setField(kAIUsesSecondCount, 1);
      // A second count of 0 or 1 is raised to 2 and loaded as 1; 1000 is loaded as 999. The field
      // staged above reaches the chip only with the flush of register 13, after this pair.
      registers.write(kPair20, std::max(timing.secondCount, kSmallestSecondCount) - 1);
      registers.setBits(kRegister13, {1, 2});
    } else {
      registers.writeField(kAIUsesSecondCount, 0, kIfChanged);
      registers.clearBits(kRegister13, {1, 2});
    }
    registers.flush(kRegister13);
    // The first count must be at least 1: 1000 is loaded as 999, but 0 would wrap to 4294967295.
    registers.write(kPair18, timing.firstCount - 1);
    // Must follow the write of the pair, since it makes the counter take the value from there.
    registers.writeField(kAILoadCount, 1, kIfChanged);

    // What begins a scan.
    announceAIConfiguration(status);
    registers.setField(kAIStartClockSource, timing.startClockSource);
    registers.setField(kAIStartClockPolarity, timing.startClockPolarity);
    registers.clearBits(kRegister62, {6});
    // Also sends the start clock source and polarity staged above.
    registers.writeField(bit(kRegister62, 5), 1);
    registers.writeField(bit(kRegister87, 12), 0);

    // What ends it.
    announceAIConfiguration(status);
    // Register 62 holds the start clock too; the shadow carries it along when the stop half is
    // flushed.
    registers.setField(kAIStopSource, timing.stopSource);
    registers.setField(kAIStopPolarity, timing.stopPolarity);
    registers.clearBits(kRegister62, {12, 13});
    registers.flush(kRegister62);

    // The conversions.
    announceAIConfiguration(status);
    registers.setBits(kRegister13, {14, 15});
    registers.setField(kAIConvertClockSource, timing.convertClockSource);
    registers.setField(kAIConvertClockPolarity, timing.convertClockPolarity);
    // The conversion settings are spread over two registers, so both are flushed.
    registers.flush(kRegister13);
    registers.flush(kRegister12);

    // Emptied after the programming, so that no old samples are left when the acquisition starts.
    pulseWriteStrobe1Locked(status);
    // Not a one-shot bit: it stays in the shadow until resetAI zeroes register 87.
    registers.writeField(bit(kRegister87, 15), 1);
  });
}

void tTKRHelper::writeAIRegister8BitsLocked(const tAIStartBits& start, tStatus2& status,
                                            const std::function<void()>& withArm) {
  runLocked(_chip, status, [&](tTKRAccessors registers) {
    announceAIConfiguration(status);
    // The bits are one-shot, so each write carries a single command. With all four set, the chip
    // gets 0x0040, 0x0400, 0x1000 and 0x0100. A bit that is false leaves the shadow at 0 and needs
    // no write.
    registers.writeField(kAIArm, start.arm, kIfChanged);
    registers.writeField(bit(kRegister8, 10), start.bit10, kIfChanged);
    registers.writeField(bit(kRegister8, 12), start.bit12, kIfChanged);
    registers.writeField(bit(kRegister8, 8), start.bit8, kIfChanged);
    // Runs while the bus lock is still held, and not at all if the arming ended in a fatal error.
    // An empty function is allowed.
    if (withArm && status.isNotFatal()) withArm();
  });
}

void tTKRHelper::writeAIDirectWordLocked(tStatus2& status) {
  _chip.runLocked(&status, [&] { _chip.aiCommand.write(kAIStart, &status); });
}

void tTKRHelper::setAIRegister8Bit13(tStatus2& status) {
  {
    // Takes no lock, as the caller holds it. The inner scope makes the end command go out before
    // the chip is synchronized.
    const tAIConfigurationBracket bracket(_chip, status);
    tTKRAccessors(_chip, &status).writeField(kAIHalt, 1, kIfChanged);
  }
  _chip.synchronize(&status);
}

void tTKRHelper::setAIRegister8Bit13Locked(tStatus2& status) {
  _chip.runLocked(&status, [&] { setAIRegister8Bit13(status); });
}

void tTKRHelper::pulseWriteStrobe1Locked(tStatus2& status) {
  _chip.runLocked(&status, [&] {
    announceAIConfiguration(status);
    pulseWriteStrobe(kClearAIFIFOStrobe, status);
  });
}

void tTKRHelper::enableAIInterrupt(u32 selector, tStatus2& status) {
  switchInterrupt(_chip, aiInterruptEnable(selector), true, 499, status);
}

void tTKRHelper::disableAIInterrupt(u32 selector, tStatus2& status) {
  switchInterrupt(_chip, aiInterruptEnable(selector), false, 424, status);
}

void tTKRHelper::readAIStatus(u16& word, tStatus2& status) {
  // Works on a status of its own, so an error that the caller already holds does not stop the
  // read. The status word is no window register and needs no bus lock here.
  runAnyway(status, [&](tStatus2& own) { word = _chip.aiStatus.refresh(&own); });
}

void tTKRHelper::acknowledgeAIInterruptBit13(tStatus2& status) {
  // Uses the caller's status directly, unlike the completion's acknowledgement below.
  _chip.aiAcknowledge.write(kAcknowledgeError, &status);
}

void tTKRHelper::acknowledgeAIInterruptBit8(tStatus2& status) {
  runAnyway(status, [&](tStatus2& own) { _chip.aiAcknowledge.write(kAcknowledgeCompletion, &own); });
}

// The AO side.

void tTKRHelper::initializeAOFields(tStatus2& status) {
  runLocked(_chip, _chip.firstGroupLock, status, [&](tTKRAccessors registers) {
    const tAOConfigurationBracket bracket(_chip, status);
    registers.writeField(bit(kIndex57, 4), 0, kIfChanged);
    registers.writeField(bit(kIndex57, 5), 1, kIfChanged);
    registers.writeField(bits(kIndex27, 0, 1), 3, kIfChanged);
    registers.writeField(bit(kIndex29, 12), 1, kIfChanged);
    // Staged only; it goes out together with bit 12. Bit 4, which resetAO sets, is kept.
    registers.clearBits(kRegister78, {5, 6, 8, 9, 10, 11, 13, 14});
    registers.writeField(bit(kRegister78, 12), 1);
  });
}

void tTKRHelper::programAOFieldsLocked(const tAOFields& fields, tStatus2& status) {
  runLocked(_chip, _chip.firstGroupLock, status, [&](tTKRAccessors registers) {
    // All fields are staged before the bracket opens, so it spans just the three flushes. The
    // one-bit fields must be 0 or 1: a 2 in aoFieldC would set bit 15 of kIndex30.
    registers.setField(bit(kIndex25, 0), fields.index25Bit0);
    registers.setField(kAOStartTriggerSource, fields.startTriggerSource);
    registers.setField(kAOStartTriggerPolarity, fields.startTriggerPolarity);
    registers.setField(bit(kIndex30, 5), fields.aoFieldA);
    registers.setField(bit(kIndex30, 6), fields.aoFieldB);
    registers.setField(bit(kIndex30, 14), fields.aoFieldC);
    registers.setField(bit(kRegister70, 11), fields.register70Bit11);
    const tAOConfigurationBracket bracket(_chip, status);
    for (const tRegister& target : {kIndex25, kIndex30, kRegister70}) registers.flush(target);
  });
}

void tTKRHelper::writeAODirectWordWithGroupLock(u32 updateClockSource, u32 updateClockPolarity, u32 directBit11,
                                                tStatus2& status) {
  // The clock fields lie in kIndex25, which programAOFieldsLocked writes under the first group,
  // and bit 11 in the direct word, which writeAODirectWord writes under the second. Both groups
  // are therefore held.
  const tTKR::tMultiGroupLockSet bothGroups{_chip.firstGroupLock.getGroup(), _chip.secondGroupLock.getGroup()};
  if (!_chip.lock(bothGroups, kBothGroupsTimeoutMilliseconds, &status)) return;
  runLocked(_chip, status, [&](tTKRAccessors registers) {
    const tAOConfigurationBracket bracket(_chip, status);
    registers.writeField(bit(kAODirectWord, 11), directBit11);
    registers.setField(kAOUpdateClockSource, updateClockSource);
    registers.writeField(kAOUpdateClockPolarity, updateClockPolarity);
  });
  // Reached after a failed sequence as well, so the groups do not stay locked.
  _chip.unlock(bothGroups);
}

void tTKRHelper::programAOTimingLocked(const tAOTiming& timing, tStatus2& status) {
  runLocked(_chip, _chip.firstGroupLock, status, [&](tTKRAccessors registers) {
    const tAOConfigurationBracket bracket(_chip, status);
    registers.writeField(kAOTimingMode, timing.timingMode);

    registers.writeField(bit(kRegister39, 2), 0);
    // The segment count must be at least 1, or the subtraction wraps. Three segments are loaded as
    // 2.
    registers.write(kPair44, timing.segmentCount - 1);
    registers.writeField(kAOLoadSegmentCount, 1);

    // The first segment goes into the counter at once; the pair then holds the reload value for the others.
    registers.writeField(bit(kRegister39, 11), 0);
    registers.write(kPair48, timing.firstSegmentSamples);
    registers.writeField(kAOLoadSampleCount, 1);
    // No load command follows, so the counter keeps the first segment. For 500 samples the reload
    // value is 499.
    registers.write(kPair48, timing.segmentSamples - 1);
  });
}

void tTKRHelper::writeAODirectWord(u32 startSource, tStatus2& status) {
  if (startSource == kSoftwareStart) {
    // The start bit is one-shot, but bits that stay in the shadow, such as bit 11, are sent along
    // with it.
    runLocked(_chip, _chip.secondGroupLock, status, [](tTKRAccessors registers) { registers.writeField(kAOStart, 1); });
  }
  _chip.synchronize(&status);
}

void tTKRHelper::setAORegister70BitsLocked(u32 bit3, u32 bit4, u32 bit5, tStatus2& status) {
  runLocked(_chip, status, [&](tTKRAccessors registers) {
    const tAOConfigurationBracket bracket(_chip, status);
    // Two bits are staged and go out with the third in one write.
    registers.setField(bit(kRegister70, 3), bit3);
    registers.setField(bit(kRegister70, 4), bit4);
    registers.writeField(bit(kRegister70, 5), bit5);
  });
}

void tTKRHelper::setAORegister39BitsLocked(u32 bits14To15, tStatus2& status) {
  runLocked(_chip, status, [&](tTKRAccessors registers) {
    const tAOConfigurationBracket bracket(_chip, status);
    // Takes 0 to 3; 2 gives 0x8000.
    registers.writeField(bits(kRegister39, 14, 15), bits14To15, kIfChanged);
  });
}

void tTKRHelper::setAORegister9Bits6And8Locked(tStatus2& status, const std::function<void()>& withArm) {
  runLocked(_chip, status, [&](tTKRAccessors registers) {
    // Both commands go out in one write, 0x0140, whereas the AI side sends its commands one by
    // one.
    registers.setBits(kRegister9, {6, 8});
    registers.flush(kRegister9);
    if (withArm && status.isNotFatal()) withArm();
  });
}

void tTKRHelper::setAORegister9Bit(tStatus2& status) {
  runAnyway(status, [&](tStatus2& own) {
    // Lock, bracket and accessors must all use own: with the caller's status, an earlier error
    // would suppress the halt.
    runLocked(_chip, own, [&](tTKRAccessors registers) {
      const tAOConfigurationBracket bracket(_chip, own);
      registers.writeField(kAOHalt, 1);
    });
  });
}

void tTKRHelper::readWindowPairsLocked(u32& remainingSamples, u32& segmentCounter, bool latch, tStatus2& status) {
  // Set first, so that the results are defined even if the sequence cannot run.
  remainingSamples = segmentCounter = std::numeric_limits<u32>::max();
  runLocked(_chip, status, [&](tTKRAccessors registers) {
    // The latch bits are not one-shot and stay in the shadow. They are therefore cleared again
    // after the reads, or later writes of the direct word would repeat them.
    for (const tField& counterLatch : kAOCounterLatches) registers.writeField(counterLatch, latch);
    // When read, the windows of the AI counts show the AO counters.
    remainingSamples = _chip.readWindowPair(kPair20.window, &status);
    segmentCounter = _chip.readWindowPair(kPair18.window, &status);
    for (const tField& counterLatch : kAOCounterLatches) registers.writeField(counterLatch, 0);
  });
}

void tTKRHelper::enableAOInterrupt(u32 selector, tStatus2& status) {
  switchInterrupt(_chip, aoInterruptEnable(selector), true, 1934, status);
}

void tTKRHelper::disableAOInterrupt(u32 selector, tStatus2& status) {
  switchInterrupt(_chip, aoInterruptEnable(selector), false, 1869, status);
}

void tTKRHelper::readAOStatus(u16& word, tStatus2& status) {
  // As on the AI side, an earlier error does not stop the read.
  runAnyway(status, [&](tStatus2& own) { word = _chip.aoStatus.refresh(&own); });
}

void tTKRHelper::acknowledgeAOInterruptBit13(tStatus2& status) {
  _chip.aoAcknowledge.write(kAcknowledgeError, &status);
}

void tTKRHelper::acknowledgeAOInterruptBit8(tStatus2& status) {
  runAnyway(status, [&](tStatus2& own) { _chip.aoAcknowledge.write(kAcknowledgeCompletion, &own); });
}

}  // namespace nKTVIBR100
