#pragma once

#include <array>

#include "platform/os/statusCodes.h"

// A lock that its holder may take again. Not for the interrupt check.
class PLATFORM_API iSync {
 public:
  static constexpr i32 kWaitForever = -1;

  // The timeout is in milliseconds of real time; kErrorNotAllowedNow when it runs out.
  virtual void acquire(i32 timeout, i32* status) = 0;
  virtual void release() = 0;

 protected:
  ~iSync() = default;
};

using tSyncParameters = std::array<u32, 6>;
constexpr tSyncParameters kSyncMutex{1, 0, 0, 0, 0, 0};

// Null when there is no memory for it. That stores no code, so that the caller can raise one with its own origin.
PLATFORM_API iSync* syncOpen(const tSyncParameters& parameters, i32* status);
PLATFORM_API void syncClose(iSync* sync, i32* status);
