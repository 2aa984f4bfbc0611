/*
 * Gives the module's own status codes as compile-time constants, grouped by the kind of trouble
 * they report. The errors are negative and run downwards within each group, while the single
 * warning is positive. The last three groups all draw on the -223 thousands, so their numbers
 * interleave: -223046 is a misuse of the module, -223047 a board that does not respond. Check a
 * new number against every group, because nothing here stops two names from sharing one value.
 */
#pragma once

#include "platform/os/statusCodes.h"

// The module's own codes. Those of the platform stand beside the services that raise them.

namespace nKTVIBR100 {

// What a user can meet.
constexpr i32 kErrorSelfTestFailed = -200020;
constexpr i32 kErrorNoSuchChannel = -200087;
constexpr i32 kErrorPasswordTooLong = -200109;
constexpr i32 kErrorWrongPassword = -200110;
constexpr i32 kErrorBadCalibrationHandle = -200112;
constexpr i32 kErrorTemperatureOutOfRange = -200113;
constexpr i32 kErrorEEPROMInvalid = -200152;
constexpr i32 kErrorReferenceOutOfRange = -200153;
constexpr i32 kErrorFrequencyOutOfRange = -200156;
constexpr i32 kErrorInvalidDevice = -200220;
constexpr i32 kErrorDeviceBusy = -200324;  // reserved by another task, or offline
constexpr i32 kErrorNoTemperatureSensor = -200338;
constexpr i32 kErrorInputOverrun = -200361;
constexpr i32 kErrorAOAdjustmentIncomplete = -200443;
constexpr i32 kErrorAdjustmentNotSupported = -200445;
constexpr i32 kErrorTimebaseSignalOutOfRange = -200508;
constexpr i32 kErrorSelfCalibrationDateInvalid = -200541;
constexpr i32 kErrorExternalCalibrationDateInvalid = -200543;
constexpr i32 kErrorStoredReferenceInvalid = -200545;
constexpr i32 kErrorOutputUnderrun = -200621;
constexpr i32 kErrorRateConflict = -200660;
constexpr i32 kErrorAIOffsetOutOfLimits = -200717;
constexpr i32 kErrorAIGainOutOfLimits = -200718;
constexpr i32 kErrorAOOffsetOutOfLimits = -200719;
constexpr i32 kErrorAOGainOutOfLimits = -200720;
constexpr i32 kErrorTimebaseTrimIneffective = -200721;
constexpr i32 kErrorTimebaseNotConverging = -200722;
constexpr i32 kErrorFrequencyUnstable = -200723;
constexpr i32 kErrorInvalidAOGain = -200749;
constexpr i32 kErrorAOLevelOutOfRange = -200750;
constexpr i32 kErrorAICommitInhibited = -200757;
constexpr i32 kErrorAOCommitInhibited = -200758;
constexpr i32 kErrorSynchronisationNotAllowed = -200761;
// Positive, unlike the errors above, so a test for any nonzero code would take this warning for a
// failure.
constexpr i32 kWarningUserInfoTruncated = 200013;

// Misuse of the module.
constexpr i32 kErrorUnexpected = -223000;  // an object is missing, or a request makes no sense here
constexpr i32 kErrorNullPointer = -223001;
// A composite timer raises this for kInvalidTimeUnit in setTimeout, before it takes its lock or
// looks for the timer.
constexpr i32 kErrorBadParameter = -223002;
constexpr i32 kErrorRuntimeNotOpen = -223005;
constexpr i32 kErrorIllegalTransition = -223006;
// Comes from a composite timer or the registrar for an identifier it does not hold, and from the
// registrar also when it is handed a null timer.
constexpr i32 kErrorTimerNotFound = -223010;
// Concerns a repeated identifier within one composite timer; the next code concerns one in the
// process-wide registrar.
constexpr i32 kErrorTimerAlreadyAdded = -223011;
constexpr i32 kErrorTimerAlreadyRegistered = -223012;
constexpr i32 kErrorUnknownProduct = -223028;
constexpr i32 kErrorMoreThanOneChannelPair = -223046;

// The FPGA download.
constexpr i32 kErrorBitstreamOpen = -223019;
constexpr i32 kErrorBitstreamSeek = -223020;
constexpr i32 kErrorBitstreamRead = -223021;
constexpr i32 kErrorBridgeNotMapped = -223023;
constexpr i32 kErrorBridgeTransfer = -223024;
constexpr i32 kErrorBridgeTimeout = -223025;
constexpr i32 kErrorFPGANotConfigured = -223026;
constexpr i32 kErrorTooManyChunks = -223053;
constexpr i32 kErrorFPGAVersion = -223054;

// A board that does not do what it was told.
constexpr i32 kErrorCompletionLost = -223013;
constexpr i32 kErrorConverterResetTimeout = -223029;
constexpr i32 kErrorConverterBusy = -223030;
constexpr i32 kErrorDividerSettleTimeout = -223031;
constexpr i32 kErrorAOSynchronisationTimeout = -223032;
constexpr i32 kErrorDACBusy = -223033;
constexpr i32 kErrorCommitHandshakeTimeout = -223034;
constexpr i32 kErrorAOFIFOStaysEmpty = -223047;
constexpr i32 kErrorOutputSettleTimeout = -223049;
constexpr i32 kErrorZeroGainReading = -223050;
constexpr i32 kErrorAOStopTimeout = -223055;
// From here on the numbers leave the -223 thousands for the -233 thousands.
constexpr i32 kErrorBoardNotReady = -233000;
constexpr i32 kErrorBoardBusy = -233001;
constexpr i32 kErrorInputSettleTimeout = -233002;

}  // namespace nKTVIBR100
