#pragma once

// The fields that tRegMapHelperLarx uses, for its source files alone. Those with no known role go by their place.

#include <array>

#include "core/tFieldID.h"

namespace nKTVIBR100::nLarxFields {

// Clocks
constexpr tFieldID kDDSWord{2};
constexpr tFieldID kRegister3Bit0{3, 1};
constexpr tFieldID kRegister3Bits1To2{3, 2};
constexpr tFieldID kRegister3Bits3To6{3, 3};
constexpr tFieldID kRegister3Bits15To16{3, 12};
constexpr tFieldID kRegister4Bits0To3{4, 1};
constexpr tFieldID kAIDivider{4, 2};
constexpr tFieldID kAODivider{4, 3};
constexpr tFieldID kRegister4Bits24To26{4, 18};
constexpr tFieldID kRegister4Bit28{4, 20};
constexpr tFieldID kSharedDivider{56, 1};
constexpr tFieldID kDDSSetting{61, 1};

// Input converters and analog trigger
constexpr tFieldID kRegister5Bit0{5, 1};
constexpr tFieldID kRegister5Bit1{5, 2};
constexpr tFieldID kRegister5Bit2{5, 3};
constexpr tFieldID kOversamplingRatio{5, 5};
constexpr tFieldID kCalibrationSource{5, 6};
constexpr tFieldID kOverloadClear{5, 7};
constexpr tFieldID kTriggerCondition{5, 9};
constexpr tFieldID kTriggerSource{5, 10};
constexpr tFieldID kTriggerEnable{5, 11};
constexpr tFieldID kRegister5Bit16{5, 12};
constexpr tFieldID kRegister5Bit17{5, 13};
constexpr tFieldID kSecondCalibrationSource{5, 14};
constexpr tFieldID kTriggerLevelA{6, 1};
constexpr tFieldID kTriggerLevelB{7, 1};
constexpr tFieldID kADCBusy{42, 5};
constexpr tFieldID kRegister59Bit10{59, 3};
constexpr tFieldID kDecimation{60, 1};

// Banks with a register for each input
constexpr tFieldID kInputConfig{8};
constexpr tFieldID kInputEnable{8, 1};
constexpr tFieldID kInputGain{8, 2};
constexpr tFieldID kInputBit9{8, 6};
constexpr tFieldID kInputStatusBit0{12, 1};
constexpr tFieldID kInputStatusBit1{12, 2};
constexpr tFieldID kAIOffset{16};
constexpr tFieldID kAIGain{29};

// The fields of kInputConfig that drive latching relays, and their commands
constexpr u32 kAttenuatorRelay = 3;
constexpr u32 kRelay4 = 4;
constexpr u32 kSourceRelay = 5;
constexpr u32 kRelay7 = 7;
constexpr u32 kRelay8 = 8;
inline constexpr std::array kRelays{kAttenuatorRelay, kRelay4, kSourceRelay, kRelay7, kRelay8};
constexpr u32 kNoCommand = 0;
constexpr u32 kPosition1 = 1;
constexpr u32 kPosition2 = 2;

// Output converter
constexpr tFieldID kRegister21Bit0{21, 1};
constexpr tFieldID kRegister21Bit1{21, 2};
constexpr tFieldID kRegister21Bit2{21, 3};
constexpr tFieldID kInterpolationFactor{21, 4};
constexpr tFieldID kRegister21Bit6{21, 5};
constexpr tFieldID kDACOversamplingRatio{21, 6};
constexpr tFieldID kRegister21Bit9{21, 7};
constexpr tFieldID kRegister21Bit10{21, 8};
constexpr tFieldID kDACBusy{25, 7};
constexpr tFieldID kFirstDACWord{36};
constexpr tFieldID kLastDACWord{40};

// Banks with a register for each output
constexpr tFieldID kOutputBit0{22, 1};
constexpr tFieldID kOutputAttenuation{22, 2};
constexpr tFieldID kOutputBit3{22, 3};
constexpr tFieldID kOutputBit4{22, 4};
constexpr tFieldID kAOGain{52};
constexpr tFieldID kAOOffset{54};
constexpr u32 kMostAttenuation = 3;

// The board as a whole
constexpr tFieldID kBoardBusy{25, 1};
constexpr tFieldID kFirstTemperature{33, 1};
constexpr tFieldID kSecondTemperature{33, 2};
constexpr tFieldID kBoardRestart{57, 1};
constexpr tFieldID kBoardReady{58, 1};
constexpr tFieldID kTakesStatesDirectly{58, 2};

// Countdowns
constexpr tFieldID kHandshakeCountdown{44};
constexpr tFieldID kAIDividerCountdown{45};
constexpr tFieldID kConverterCountdown{46};
constexpr tFieldID kAODividerCountdown{47};
constexpr tFieldID kLaneCountdown{48};
constexpr tFieldID kSettlingCountdown{49};

// Serial lines to the EEPROM and the oscillator trim
constexpr tFieldID kSerialDataOut{41, 1};
constexpr tFieldID kSerialClock{41, 2};
constexpr tFieldID kSerialDataIn{42, 1};
constexpr tFieldID kEEPROMSelect{43, 1};
constexpr tFieldID kTrimFrame{43, 3};
constexpr tFieldID kRegister43Bit3{43, 4};

// The state of each input: over a two-wire lane of its own, or directly
constexpr tFieldID kLanes{51};
constexpr tFieldID laneData(u32 lane) { return {kLanes.index, 1 + 2 * lane}; }
constexpr tFieldID laneClock(u32 lane) { return {kLanes.index, 2 + 2 * lane}; }
constexpr tFieldID directState(u32 channel) { return {kLanes.index, 9 + channel}; }

}  // namespace nKTVIBR100::nLarxFields
