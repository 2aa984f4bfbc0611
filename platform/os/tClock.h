#pragma once

#include <limits>
#include <mutex>

#include "platform/os/types.h"

// Something that happens in time: in practice a device, which delivers its interrupts from here.
class PLATFORM_API iClockClient {
 public:
  // Does what is due now and answers when something is due next, or tClock::kNever.
  virtual u64 catchUp() = 0;

 protected:
  ~iClockClient() = default;
};

// The one clock of the platform and its boards, in nanoseconds. It is virtual unless told otherwise: a wait moves it
// forward at once. Clients are served only while some thread waits, by that thread, and one thread at a time. So never
// wait while holding a lock that an interrupt's deferred service needs.
class PLATFORM_API tClock {
 public:
  static constexpr u64 kNever = std::numeric_limits<u64>::max();

  enum class tMode { kVirtual, kReal };
  // Time goes on from where it stands. Only while no other thread uses the clock.
  static void setMode(tMode mode);

  static u64 now();
  // Both take at least as long as asked, and never no time at all.
  static void sleep(u64 nanoseconds);
  static void spin(u64 nanoseconds);

  static void addClient(iClockClient& client);
  static void removeClient(iClockClient& client);
  // While the answer is held, no other thread is inside a client.
  [[nodiscard]] static std::unique_lock<std::recursive_mutex> holdClients();
};

// Marks, for as long as it lives, what the calling thread is in the middle of.
class PLATFORM_API tExecutionContext {
 public:
  enum tKind { kBusLocked, kInterruptCheck, kDeferredService, kKindCount };

  explicit tExecutionContext(tKind kind);
  ~tExecutionContext();
  tExecutionContext(const tExecutionContext&) = delete;
  tExecutionContext& operator=(const tExecutionContext&) = delete;

  static bool isIn(tKind kind);

 private:
  tKind _kind;
};
