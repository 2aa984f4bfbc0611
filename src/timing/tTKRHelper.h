#pragma once

#include <functional>

#include "core/common.h"
#include "platform/timing_chip/tTKR.h"

namespace nKTVIBR100 {

// The only way in which drivers and hardware objects program the timing controller.
//
// Whatever goes through a window runs under the bus lock, so neither another thread nor an interrupt can split it.
// Any thread and both halves of an interrupt may call an operation, except those that take a group lock, which the
// interrupt check may not. After an error an operation does nothing, unless it is said to run anyway. Values are not
// cut to their fields.
class tTKRHelper : public tHeapObject {
 public:
  // Interrupt selectors.
  static constexpr u32 kAICompletionInterrupt = 0;
  static constexpr u32 kAIErrorInterrupt = 1;
  static constexpr u32 kAOCompletionInterrupt = 2;
  static constexpr u32 kAOErrorInterrupt = 3;

  // Write strobes, of 0 to 3.
  static constexpr u32 kClearAIFIFOStrobe = 1;
  static constexpr u32 kClearAOFIFOStrobe = 2;

  // The start source that waits for the direct word instead of a signal.
  static constexpr u32 kSoftwareStart = 0;

  struct tAITiming {
    bool isContinuous = false;
    bool usesSecondCount = false;  // without it the second count and the reference trigger are not programmed
    u32 secondCount = 0;           // less than 2 counts as 2
    u32 firstCount = 0;
    u32 startTriggerSource = 0;
    u32 startTriggerPolarity = 0;
    u32 referenceTriggerSource = 0;
    u32 referenceTriggerPolarity = 0;
    u32 externalGateSource = 0;
    u32 startClockSource = 0;
    u32 startClockPolarity = 0;
    u32 stopSource = 0;
    u32 stopPolarity = 0;
    u32 convertClockSource = 0;
    u32 convertClockPolarity = 0;
  };

  // Commands of register 8, sent one by one in this order.
  struct tAIStartBits {
    bool arm = false;
    bool bit10 = false;
    bool bit12 = false;
    bool bit8 = false;
  };

  struct tAOFields {
    u32 startTriggerSource = 0;
    u32 startTriggerPolarity = 0;
    u32 aoFieldA = 0;
    u32 aoFieldB = 0;
    u32 aoFieldC = 0;
    u32 index25Bit0 = 0;
    u32 register70Bit11 = 0;
  };

  struct tAOTiming {
    u32 timingMode = 0;
    u32 firstSegmentSamples = 0;
    u32 segmentSamples = 0;
    u32 segmentCount = 0;
  };

  explicit tTKRHelper(nKTTKR200::tTKR& chip) : _chip(chip) {}

  // The whole chip. initialize comes before any other use of it.
  void initialize(tStatus2& status);
  void initInterruptControl(u32 polarity, tStatus2& status);
  void initAIInterruptSide(tStatus2& status);
  void initAOInterruptSide(tStatus2& status);
  void resetAll(tStatus2& status);
  void resetAI(tStatus2& status);
  void resetAO(tStatus2& status);
  void pulseWriteStrobe(u32 index, tStatus2& status);
  void setAnalogTriggerSelect(u32 selection, u32 enable, tStatus2& status);

  // The AI side.
  void programAITiming(const tAITiming& timing, tStatus2& status);
  // Both arms take a step of the caller's in the same locked step as their writes, so that no interrupt check comes
  // between the two.
  void writeAIRegister8BitsLocked(const tAIStartBits& start, tStatus2& status,
                                  const std::function<void()>& withArm = {});
  // The software start.
  void writeAIDirectWordLocked(tStatus2& status);
  // Both halt the acquisition; the first is for the interrupt check, which holds the bus lock already.
  void setAIRegister8Bit13(tStatus2& status);
  void setAIRegister8Bit13Locked(tStatus2& status);
  // Empties the FIFO.
  void pulseWriteStrobe1Locked(tStatus2& status);
  void enableAIInterrupt(u32 selector, tStatus2& status);
  void disableAIInterrupt(u32 selector, tStatus2& status);
  // Runs anyway.
  void readAIStatus(u16& word, tStatus2& status);
  // Acknowledges an error.
  void acknowledgeAIInterruptBit13(tStatus2& status);
  // Acknowledges a completion, and runs anyway.
  void acknowledgeAIInterruptBit8(tStatus2& status);

  // The AO side. These five take a group lock.
  void initializeAOFields(tStatus2& status);
  void programAOFieldsLocked(const tAOFields& fields, tStatus2& status);
  void writeAODirectWordWithGroupLock(u32 updateClockSource, u32 updateClockPolarity, u32 directBit11,
                                      tStatus2& status);
  void programAOTimingLocked(const tAOTiming& timing, tStatus2& status);
  // Starts the generation if the source is kSoftwareStart.
  void writeAODirectWord(u32 startSource, tStatus2& status);

  void setAORegister70BitsLocked(u32 bit3, u32 bit4, u32 bit5, tStatus2& status);
  void setAORegister39BitsLocked(u32 bits14To15, tStatus2& status);
  // Arms the generation.
  void setAORegister9Bits6And8Locked(tStatus2& status, const std::function<void()>& withArm = {});
  // Halts the generation, and runs anyway.
  void setAORegister9Bit(tStatus2& status);
  // Counters that are running must be latched for the read. Both are all ones after an error.
  void readWindowPairsLocked(u32& remainingSamples, u32& segmentCounter, bool latch, tStatus2& status);
  void enableAOInterrupt(u32 selector, tStatus2& status);
  void disableAOInterrupt(u32 selector, tStatus2& status);
  // Runs anyway.
  void readAOStatus(u16& word, tStatus2& status);
  // Acknowledges an error.
  void acknowledgeAOInterruptBit13(tStatus2& status);
  // Acknowledges a completion, and runs anyway.
  void acknowledgeAOInterruptBit8(tStatus2& status);

 private:
  template <u16 kStart, u16 kEnd>
  class tConfigurationBracket;
  class tAIConfigurationBracket;
  class tAOConfigurationBracket;

  void announceAIConfiguration(tStatus2& status);
  void selectAIDefaults(tStatus2& status);

  nKTTKR200::tTKR& _chip;
};

}  // namespace nKTVIBR100
