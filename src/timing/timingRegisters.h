#pragma once

// The registers of the timing controller that the module programs. A register is called after its window, or after
// its index where the chip's library chooses the window. Fields have a name where the driver knows their meaning; the
// others are set by position.

#include <array>

#include "platform/timing_chip/tTKR.h"

namespace nKTVIBR100::nTiming {

enum tReach : u8 {
  kWindow,
  kWindowPair,     // 32 bits, in this window and the next
  kAOCommandWord,  // at a bus offset of its own
  kLibrary,        // flushed by the chip's library
};

struct tRegister {
  u8 index;
  tReach reach;
  u16 window = 0;
  // Bits that are commands. They leave the shadow once written, so that the next write does not repeat them.
  u16 oneShotBits = 0;
};

struct tField {
  tRegister owner;
  u8 lowestBit;
  u16 mask;
};

void fieldOutsideRegister();  // never defined: reaching it stops the compiler

consteval tField bits(const tRegister& owner, u8 lowest, u8 highest) {
  if (lowest > highest || highest > 15) fieldOutsideRegister();
  return {owner, lowest, static_cast<u16>((2U << highest) - (1U << lowest))};
}
consteval tField bit(const tRegister& owner, u8 position) { return bits(owner, position, position); }

constexpr u16 allBut(u16 keptBits) { return static_cast<u16>(~keptBits); }
constexpr u16 kAllBits = allBut(0);

// clang-format off
//                                     index reach          window one-shot bits
// The AI side.
constexpr tRegister kRegister8          { 0, kWindow,        8,    kAllBits};        // commands
constexpr tRegister kRegister73         { 3, kWindow,       73};                     // interrupt enables
constexpr tRegister kRegister77         { 5, kWindow,       77};
constexpr tRegister kRegister12         { 6, kWindow,       12};                     // mode and convert clock
constexpr tRegister kRegister13         { 7, kWindow,       13};
constexpr tRegister kIndex8             { 8, kLibrary};
constexpr tRegister kRegister87         { 9, kWindow,       87};                     // external gate
constexpr tRegister kRegister62         {10, kWindow,       62};                     // start clock and stop
constexpr tRegister kRegister63         {11, kWindow,       63};                     // start and reference trigger
constexpr tRegister kPair18             {16, kWindowPair,   18};                     // first count
constexpr tRegister kPair20             {17, kWindowPair,   20};                     // second count
// The AO side.
constexpr tRegister kRegister78         {19, kWindow,       78};
constexpr tRegister kRegister9          {20, kWindow,        9,    allBut(0x101E)};  // commands
constexpr tRegister kAODirectWord       {21, kAOCommandWord, 0,    allBut(0x3C0C)};
constexpr tRegister kRegister75         {23, kWindow,       75};                     // interrupt enables
constexpr tRegister kIndex25            {25, kLibrary};                              // mode and update clock
constexpr tRegister kRegister39         {26, kWindow,       39};
constexpr tRegister kIndex27            {27, kLibrary};
constexpr tRegister kRegister70         {28, kWindow,       70,    0x2000};
constexpr tRegister kIndex29            {29, kLibrary};
constexpr tRegister kIndex30            {30, kLibrary};                              // start trigger
constexpr tRegister kPair44             {35, kWindowPair,   44};                     // segment count
constexpr tRegister kPair48             {37, kWindowPair,   48};                     // samples of a segment
// The two interrupt sides.
constexpr tRegister kRegister11         {39, kWindow,       11,    0x0100};
constexpr tRegister kRegister10         {40, kWindow,       10};
constexpr tRegister kAIInterruptSideA   {41, kLibrary};
constexpr tRegister kAOInterruptSideA   {42, kLibrary};
constexpr tRegister kIndex43            {43, kLibrary};
constexpr tRegister kIndex44            {44, kLibrary};
constexpr tRegister kAIInterruptSideB   {45, kLibrary};
constexpr tRegister kAOInterruptSideB   {46, kLibrary};
constexpr tRegister kIndex48            {48, kLibrary};
constexpr tRegister kIndex51            {51, kLibrary};
// The chip as a whole.
constexpr tRegister kIndex55            {55, kLibrary};                              // analog trigger
constexpr tRegister kInterruptControl   {56, kWindow,       59};
constexpr tRegister kIndex57            {57, kLibrary};
constexpr tRegister kIndex59            {59, kLibrary};
constexpr std::array<tRegister, 4> kWriteStrobes{{
                                        {63, kWindow,       82,    kAllBits},
                                        {64, kWindow,       83,    kAllBits},        // empties the AI FIFO
                                        {65, kWindow,       84,    kAllBits},        // empties the AO FIFO
                                        {66, kWindow,       85,    kAllBits}}};
// clang-format on

constexpr tField kAILoadCount = bit(kRegister8, 5);
constexpr tField kAIArm = bit(kRegister8, 6);
constexpr tField kAIHalt = bit(kRegister8, 13);
constexpr tField kAICompletionEnable = bit(kRegister73, 0);
constexpr tField kAIErrorEnable = bit(kRegister73, 5);
constexpr tField kAIContinuous = bit(kRegister12, 1);
constexpr tField kAIConvertClockPolarity = bit(kRegister12, 5);
constexpr tField kAIConvertClockSource = bits(kRegister12, 11, 15);
constexpr tField kAIUsesSecondCount = bit(kRegister13, 13);
constexpr tField kAIExternalGateSource = bits(kRegister87, 0, 4);
constexpr tField kAIStartClockSource = bits(kRegister62, 0, 4);
constexpr tField kAIStopSource = bits(kRegister62, 7, 11);
constexpr tField kAIStopPolarity = bit(kRegister62, 14);
constexpr tField kAIStartClockPolarity = bit(kRegister62, 15);
constexpr tField kAIStartTriggerSource = bits(kRegister63, 0, 4);
constexpr tField kAIReferenceTriggerSource = bits(kRegister63, 7, 11);
constexpr tField kAIReferenceTriggerPolarity = bit(kRegister63, 14);
constexpr tField kAIStartTriggerPolarity = bit(kRegister63, 15);

constexpr tField kAOLoadSegmentCount = bit(kRegister9, 5);
constexpr tField kAOLoadSampleCount = bit(kRegister9, 7);
constexpr tField kAOHalt = bit(kRegister9, 13);
constexpr tField kAOStart = bit(kAODirectWord, 0);
constexpr std::array<tField, 2> kAOCounterLatches{bit(kAODirectWord, 12), bit(kAODirectWord, 10)};
constexpr tField kAOCompletionEnable = bit(kRegister75, 0);
constexpr tField kAOErrorEnable = bit(kRegister75, 5);
constexpr tField kAOTimingMode = bit(kIndex25, 1);
constexpr tField kAOUpdateClockPolarity = bit(kIndex25, 4);
constexpr tField kAOUpdateClockSource = bits(kIndex25, 11, 15);
constexpr tField kAOStartTriggerSource = bits(kIndex30, 0, 4);
constexpr tField kAOStartTriggerPolarity = bit(kIndex30, 13);

constexpr tField kAnalogTriggerSelection = bits(kIndex55, 0, 2);
constexpr tField kAnalogTriggerEnable = bit(kIndex55, 3);
constexpr tField kInterruptOutputPolarity = bit(kInterruptControl, 0);

// What the command register takes.
enum tCommand : u16 {
  kResetAI = 1,
  kResetAO = 2,
  kResetAIInterruptSide = 4,
  kResetAOInterruptSide = 8,
  kAIConfigurationStart = 16,
  kAOConfigurationStart = 32,
  kAIConfigurationEnd = 256,
  kAOConfigurationEnd = 512,
};

// Bits of the direct words that have no shadow.
constexpr u16 kAIStart = 0x0001;
constexpr u16 kAcknowledgeCompletion = 0x0100;
constexpr u16 kAcknowledgeError = 0x2000;

}  // namespace nKTVIBR100::nTiming
