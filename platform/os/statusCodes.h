#pragma once

#include "platform/os/types.h"

// A plain status code: negative is an error, positive a warning, 0 success.

constexpr i32 kErrorBadArgument = -50000;
constexpr i32 kErrorDeviceNotFound = -50002;
constexpr i32 kErrorBadUnitOrMode = -50003;
constexpr i32 kErrorNotAllowedNow = -50006;
constexpr i32 kErrorTimerNotStarted = -50104;
constexpr i32 kErrorIndexNotSupported = -50150;
constexpr i32 kErrorHardwareNotResponding = -50152;
constexpr i32 kErrorOverflow = -50175;
constexpr i32 kErrorInstalledVersionTooOld = -50252;
constexpr i32 kErrorInstalledVersionTooNew = -50253;
constexpr i32 kErrorOutOfMemory = -50352;
constexpr i32 kErrorDeviceNotConfigured = -50401;
constexpr i32 kWarningCounterWrapped = 50202;

constexpr bool isFatal(i32 code) { return code < 0; }
constexpr bool isFatal(const i32* status) { return status != nullptr && isFatal(*status); }

// The one rule for every status: nothing replaces an error, and only an error replaces a warning.
constexpr bool replacesCode(i32 held, i32 code) { return code != 0 && (held == 0 || (held > 0 && code < 0)); }

constexpr i32 mergeStatusCodes(i32 held, i32 code) { return replacesCode(held, code) ? code : held; }

// Merges a code into a status that the caller may have left out.
constexpr void storeCode(i32* status, i32 code) {
  if (status != nullptr) *status = mergeStatusCodes(*status, code);
}
