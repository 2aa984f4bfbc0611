#pragma once

#include <string>

#include "platform/os/timeServices.h"

namespace nKTYOP100 {

// Copies the driver directory, which ends in a separator. The room counts the terminator too; kErrorOverflow, with
// nothing copied, when it is too small. Any thread may call this and the next.
PLATFORM_API void copyKTACQDirName(std::size_t room, char* buffer, i32* status);
// The host's side. The directory is the working directory until it is set, or when it is set to nothing.
PLATFORM_API void setKTACQDirName(std::string directory);

// Runs from its construction.
class PLATFORM_API tTimerTimeoutSpinPrecise {
 public:
  tTimerTimeoutSpinPrecise(u64 duration, tTimerTimeUnit unit, i32* status);

  // Keeps the processor until at least the duration has passed.
  void spinUntilExpired(i32* status) const;

 private:
  u64 _deadline;  // on the precise timebase
};

}  // namespace nKTYOP100
