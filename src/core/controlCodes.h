#pragma once

#include "platform/os/types.h"

namespace nKTVIBR100 {

// For iDriver::control.
enum tDriverControl : u32 {
  kDriverControlRegister = 1,
  kDriverControlUnregister = 2,
  kDriverControlCreateHardware = 3,
  kDriverControlDestroyHardware = 4,
  kDriverControlReset = 5,
  kDriverControlGoOnline = 6,
  kDriverControlGoOffline = 7,
  kDriverControlSelfTest = 8,
  kDriverControlBeginCalibration = 9,
  kDriverControlEndCalibration = 10,
  kDriverControlGetBusHandle = 11,
  kDriverControlGetProductID = 12,
  kDriverControlReloadCalibration = 13,
};

// For iPrimitiveSupervisor::control, beside the framework's commit, start, stop and uncommit.
enum tPrimitiveCommand : u32 {
  kOverloadReadAndClearMask = 258,
  kDDSLarxRequestTuningWord = 259,
  kDividerProgram = 260,
  kAOControllerReadPosition = 261,
  kAIControllerForcedCommit = 262,
  kAOControllerForcedCommit = 262,
};

// For the EEPROM supervisors. The last three are for Larx only.
enum tEEPROMCommand : u32 {
  kEEPROMWriteU8 = 256,
  kEEPROMWriteU16 = 257,
  kEEPROMWriteU32 = 258,
  kEEPROMWriteBlock = 259,
  kEEPROMReadU8 = 260,
  kEEPROMReadU16 = 261,
  kEEPROMReadU32 = 262,
  kEEPROMReadBlock = 263,
  kEEPROMWriteDisable = 264,
  kEEPROMWriteEnable = 265,
  kEEPROMWriteChecksum = 266,
  kEEPROMReadChecksum = 267,
  kEEPROMReadShadow = 268,
  kEEPROMCommitShadowRegion = 269,
  kEEPROMReloadShadow = 270,
};

// For the FPGA-updater supervisors. Both families take the first four, for their inputs.
enum tFPGAUpdatorCommand : u32 {
  kFPGAWriteGain = 256,
  kFPGAWriteOffset = 257,
  kFPGAReadGain = 258,
  kFPGAReadOffset = 259,

  kFPGAUpdatorQenxLoadDefaults = 260,
  kFPGAUpdatorQenxLoadFromEEPROM = 261,
  kFPGAUpdatorQenxResetConverters = 262,

  kFPGAUpdatorLarxWriteAOGain = 260,
  kFPGAUpdatorLarxWriteAOOffset = 261,
  kFPGAUpdatorLarxReadAOGain = 262,
  kFPGAUpdatorLarxReadAOOffset = 263,
  kFPGAUpdatorLarxWriteTimebaseTrim = 264,
  kFPGAUpdatorLarxLoadDefaults = 265,
  kFPGAUpdatorLarxLoadFromEEPROM = 266,
  kFPGAUpdatorLarxPulseReset = 267,
  kFPGAUpdatorLarxReadTemperatureA = 268,
  kFPGAUpdatorLarxReadTemperatureB = 269,
};

}  // namespace nKTVIBR100
