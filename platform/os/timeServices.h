#pragma once

#include <array>

#include "platform/os/statusCodes.h"

// A smaller code is a finer unit.
enum tTimerTimeUnit : u32 {
  kPicoseconds,
  kNanoseconds,
  kMicroseconds,
  kMilliseconds,
  kSeconds,
  kMinutes,
  kHours,
  kInvalidTimeUnit = 0xEFFFFFFF,
};

class PLATFORM_API tTimerUtility {
 public:
  static constexpr u32 kUnitCount = kHours + 1;
  // By (from, to): how many of the finer unit make one of the coarser.
  static const std::array<std::array<u64, kUnitCount>, kUnitCount> conversionTable;

  // Truncates towards a coarser unit and wraps towards a finer one.
  static u64 convert(u64 value, tTimerTimeUnit from, tTimerTimeUnit to, i32* status);
};

// The two timebases and the two ways of waiting may be used from any thread.

struct PLATFORM_API tTimerTimebasePrecise {
  static u64 getCounterValue();
  static u64 getResolutionTimeValue() { return 1; }
  static tTimerTimeUnit getResolutionTimeUnit() { return kNanoseconds; }
};

// Its unit is finer than its tick, so that microseconds convert to it without loss.
struct PLATFORM_API tTimerTimebaseEfficient {
  static u64 getCounterValue();
  static u64 getResolutionTimeValue() { return 1000; }
  static tTimerTimeUnit getResolutionTimeUnit() { return kMicroseconds; }
};

// Gives the processor away, which neither half of an interrupt may do. Never returns early; 0 takes a microsecond.
struct PLATFORM_API tTimerTimeWasterSleep {
  static bool canSleepNow();
  static void sleep(u64 duration, tTimerTimeUnit unit, i32* status);
  static u64 getResolutionTimeValue() { return 1000; }
  static tTimerTimeUnit getResolutionTimeUnit() { return kMicroseconds; }
};

// Keeps the processor, which a deferred service may do but an interrupt check may not.
struct PLATFORM_API tTimerTimeWasterSpin {
  static bool canSleepNow();
  static void sleep(u64 duration, tTimerTimeUnit unit, i32* status);
  static tTimerTimeUnit getResolutionTimeUnit() { return kNanoseconds; }
};

// An absolute time as it travels: signed 64.64 fixed-point seconds since 1904-01-01, least significant word first.
struct tSSTimeValue {
  std::array<u32, 4> words{};
};

class PLATFORM_API tOSKSysInfo {
 public:
  // The date moves with tClock, virtual or not.
  static tSSTimeValue getTime();
  // Bench side: makes the present moment this many seconds after 1970-01-01.
  static void setTime(i64 unixSeconds);
};
