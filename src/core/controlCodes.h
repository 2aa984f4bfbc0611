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

}  // namespace nKTVIBR100
