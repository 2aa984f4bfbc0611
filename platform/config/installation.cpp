/*
 * Holds the driver directory of the process under a mutex, and provides a busy wait that ends at a
 * deadline fixed on construction.
 */
#include "platform/config/installation.h"

#include <algorithm>
#include <mutex>

namespace nKTYOP100 {
namespace {

constexpr const char* kWorkingDirectory = "./";

std::mutex directoryMutex;
std::string driverDirectory = kWorkingDirectory;

u64 toNanosecondsRoundedUp(u64 duration, tTimerTimeUnit unit, i32* status) {
  const u64 nanoseconds = tTimerUtility::convert(duration, unit, kNanoseconds, status);
  // If converting back gives less than the duration, a fraction was lost, and one more nanosecond
  // keeps the wait from being too short.
  return tTimerUtility::convert(nanoseconds, kNanoseconds, unit, status) < duration ? nanoseconds + 1 : nanoseconds;
}

}  // namespace

void copyKTACQDirName(std::size_t room, char* buffer, i32* status) {
  if (isFatal(status)) return;
  const std::lock_guard lock(directoryMutex);
  // Equality fails too, as the terminator needs a place: "./" has two characters and needs room
  // for three.
  if (driverDirectory.size() >= room) return storeCode(status, kErrorOverflow);
  std::copy_n(driverDirectory.c_str(), driverDirectory.size() + 1, buffer);
}

void setKTACQDirName(std::string directory) {
  if (directory.empty()) directory = kWorkingDirectory;
  if (!directory.ends_with('/')) directory += '/';
  const std::lock_guard lock(directoryMutex);
  driverDirectory = std::move(directory);
}

tTimerTimeoutSpinPrecise::tTimerTimeoutSpinPrecise(u64 duration, tTimerTimeUnit unit, i32* status)
    : _deadline(tTimerTimebasePrecise::getCounterValue() + toNanosecondsRoundedUp(duration, unit, status)) {}

void tTimerTimeoutSpinPrecise::spinUntilExpired(i32* status) const {
  const u64 now = tTimerTimebasePrecise::getCounterValue();
  // The times are unsigned, so subtracting after the deadline would wrap to a huge wait.
  if (now < _deadline) tTimerTimeWasterSpin::sleep(_deadline - now, kNanoseconds, status);
}

}  // namespace nKTYOP100
