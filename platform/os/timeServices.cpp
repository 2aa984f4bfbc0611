/*
 * Converts between time units, reads the clock, waits, and keeps the date, all on top of tClock.
 * Both ways of waiting first ask whether the current execution context allows it, then convert the
 * duration to nanoseconds, and reach the clock only if the status is still good. The date is the
 * clock's reading plus one shared atomic offset, so setting the date moves that offset and leaves
 * the clock alone.
 */
#include "platform/os/timeServices.h"

#include <algorithm>
#include <atomic>
#include <chrono>

#include "platform/os/tClock.h"

namespace {

constexpr u64 kNanosecondsPerMicrosecond = 1'000;
constexpr u64 kNanosecondsPerMillisecond = 1'000'000;
constexpr i64 kNanosecondsPerSecond = 1'000'000'000;
// 66 years with 17 leap days are 24,107 days of 86,400 seconds.
constexpr i64 kSecondsFrom1904To1970 = 2'082'844'800;

constexpr auto makeConversionTable() {
  constexpr u64 kSecond = 1'000'000'000'000;
  // In picoseconds and in the order of tTimerTimeUnit, whose codes index this array.
  constexpr std::array<u64, tTimerUtility::kUnitCount> kLengths{1,       1'000,        1'000'000,     1'000'000'000,
                                                                kSecond, 60 * kSecond, 3600 * kSecond};
  std::remove_const_t<decltype(tTimerUtility::conversionTable)> table{};
  for (u32 from = 0; from < kLengths.size(); ++from) {
    for (u32 to = 0; to < kLengths.size(); ++to) {
      // Dividing the longer by the shorter makes the table symmetric: nanoseconds to seconds and
      // back both hold 1,000,000,000.
      table[from][to] = kLengths[std::max(from, to)] / kLengths[std::min(from, to)];
    }
  }
  return table;
}

// Rounds up, because a wait must not be short.
u64 nanosecondsToWait(u64 duration, tTimerTimeUnit unit, i32* status) {
  // Picoseconds are the one unit that loses a remainder here: 1,500 become 1 and then 2. A whole
  // 2,000 become 3, which is longer than asked but not short.
  return tTimerUtility::convert(duration, unit, kNanoseconds, status) + (unit == kPicoseconds ? 1 : 0);
}

// Nanoseconds since 1970 at which tClock read 0.
std::atomic<i64> dateOfClockZero{std::chrono::nanoseconds(std::chrono::system_clock::now().time_since_epoch()).count()};

}  // namespace

// constinit has the table ready before any dynamic initialisation, so initialisers in other places
// may convert too.
constinit const decltype(tTimerUtility::conversionTable) tTimerUtility::conversionTable = makeConversionTable();

u64 tTimerUtility::convert(u64 value, tTimerTimeUnit from, tTimerTimeUnit to, i32* status) {
  // Comes first because the codes index the table; kInvalidTimeUnit ends here as well.
  if (from >= kUnitCount || to >= kUnitCount) {
    storeCode(status, kErrorBadUnitOrMode);
    return 0;
  }
  // An equal unit gives the value back even when the status is fatal, so the waiting methods must
  // test the status themselves.
  if (from == to) return value;
  if (isFatal(status)) return 0;
  const u64 factor = conversionTable[from][to];
  // 2,500 microseconds become 2 milliseconds; 2 milliseconds become 2,000 microseconds.
  return from < to ? value / factor : value * factor;
}

u64 tTimerTimebasePrecise::getCounterValue() { return tClock::now(); }

u64 tTimerTimebaseEfficient::getCounterValue() { return tClock::now() / kNanosecondsPerMillisecond; }

bool tTimerTimeWasterSleep::canSleepNow() {
  return tTimerTimeWasterSpin::canSleepNow() && !tExecutionContext::isIn(tExecutionContext::kDeferredService);
}

void tTimerTimeWasterSleep::sleep(u64 duration, tTimerTimeUnit unit, i32* status) {
  if (!canSleepNow()) return storeCode(status, kErrorNotAllowedNow);
  const u64 nanoseconds = nanosecondsToWait(duration, unit, status);
  if (!isFatal(status)) tClock::sleep(std::max(nanoseconds, kNanosecondsPerMicrosecond));
}

bool tTimerTimeWasterSpin::canSleepNow() { return !tExecutionContext::isIn(tExecutionContext::kInterruptCheck); }

void tTimerTimeWasterSpin::sleep(u64 duration, tTimerTimeUnit unit, i32* status) {
  if (!canSleepNow()) return storeCode(status, kErrorNotAllowedNow);
  const u64 nanoseconds = nanosecondsToWait(duration, unit, status);
  if (!isFatal(status)) tClock::spin(nanoseconds);
}

tSSTimeValue tOSKSysInfo::getTime() {
  // The sum is unsigned, so an offset before 1970, which is negative, still adds up correctly
  // modulo 2^64.
  const u64 since1904 = dateOfClockZero + tClock::now() + kSecondsFrom1904To1970 * kNanosecondsPerSecond;
  const u64 seconds = since1904 / kNanosecondsPerSecond;
  // The remainder is below 2^30, so the shift by 32 fits in 64 bits. Half a second, 500,000,000,
  // gives 0x80000000.
  const u64 fraction = (since1904 % kNanosecondsPerSecond << 32) / kNanosecondsPerSecond;
  return {{0, static_cast<u32>(fraction), static_cast<u32>(seconds), static_cast<u32>(seconds >> 32)}};
}

void tOSKSysInfo::setTime(i64 unixSeconds) {
  // Taking off the present reading makes getTime answer unixSeconds now and run on with the clock
  // from there.
  dateOfClockZero = unixSeconds * kNanosecondsPerSecond - static_cast<i64>(tClock::now());
}
