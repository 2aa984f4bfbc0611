#include "platform/os/tClock.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

// Another thread may start something on a board while this one sleeps, so a real sleep looks up this often.
constexpr u64 kLongestRealSleep = 1'000'000;

// A thread that waits on the virtual clock leaps to the next event that it knows of. While another thread uses the
// clock as well, the leaps stay short and each makes way for that thread: it may have just started something that the
// leap did not know of, or be queueing to serve its board, and would otherwise find its timeout gone by before it was
// heard.
constexpr u64 kLongestSharedLeap = 1'000'000;

std::atomic<bool> isReal;
std::atomic<u32> threadsOnTheClock;
std::atomic<u64> virtualNow;
std::atomic<u64> realOrigin;

std::recursive_mutex clientsMutex;
std::vector<iClockClient*> clients;

thread_local u32 contextDepth[tExecutionContext::kKindCount];

// Counts a thread from its first wait to its end.
struct tThreadOnTheClock {
  tThreadOnTheClock() { ++threadsOnTheClock; }
  ~tThreadOnTheClock() { --threadsOnTheClock; }
  tThreadOnTheClock(const tThreadOnTheClock&) = delete;
  tThreadOnTheClock& operator=(const tThreadOnTheClock&) = delete;
};

u64 steadyNow() { return std::chrono::nanoseconds(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// A thread that holds a bus lock has interrupts masked, and must not queue behind one that wants that lock.
u64 serveClients() {
  u64 next = tClock::kNever;
  if (tExecutionContext::isIn(tExecutionContext::kBusLocked)) return next;
  const auto held = tClock::holdClients();
  for (iClockClient* client : clients) next = std::min(next, client->catchUp());
  return next;
}

void advanceVirtualTimeTo(u64 time) {
  u64 seen = virtualNow;
  while (seen < time && !virtualNow.compare_exchange_weak(seen, time)) {
  }
}

void waitFor(u64 nanoseconds, bool yieldsProcessor) {
  static thread_local const tThreadOnTheClock counted;
  const u64 start = tClock::now();
  const u64 deadline = start + std::min(std::max<u64>(nanoseconds, 1), tClock::kNever - start);
  for (;;) {
    const u64 due = serveClients();
    const u64 now = tClock::now();
    if (now >= deadline) return;
    const u64 next = std::clamp(due, now + 1, deadline);
    if (!isReal && threadsOnTheClock > 1) {
      advanceVirtualTimeTo(std::min(next, now + kLongestSharedLeap));
      std::this_thread::yield();
    } else if (!isReal) {
      advanceVirtualTimeTo(next);
    } else if (yieldsProcessor) {
      std::this_thread::sleep_for(std::chrono::nanoseconds(std::min(next - now, kLongestRealSleep)));
    }
  }
}

}  // namespace

void tClock::setMode(tMode mode) {
  const u64 time = now();
  virtualNow = time;
  realOrigin = steadyNow() - time;
  isReal = mode == tMode::kReal;
}

u64 tClock::now() { return isReal ? steadyNow() - realOrigin : virtualNow.load(); }

void tClock::sleep(u64 nanoseconds) { waitFor(nanoseconds, true); }

void tClock::spin(u64 nanoseconds) { waitFor(nanoseconds, false); }

void tClock::addClient(iClockClient& client) {
  const auto held = holdClients();
  clients.push_back(&client);
}

void tClock::removeClient(iClockClient& client) {
  const auto held = holdClients();
  std::erase(clients, &client);
}

std::unique_lock<std::recursive_mutex> tClock::holdClients() { return std::unique_lock(clientsMutex); }

tExecutionContext::tExecutionContext(tKind kind) : _kind(kind) { ++contextDepth[kind]; }

tExecutionContext::~tExecutionContext() { --contextDepth[_kind]; }

bool tExecutionContext::isIn(tKind kind) { return contextDepth[kind] != 0; }
