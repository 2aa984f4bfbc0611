/*
 * Runs a thread that sleeps until the armed deadline and aborts the program if it passes; the
 * mutex guards all the state it shares with callers.
 */
#include "tests/support/tWatchdog.h"

#include <cstdio>
#include <cstdlib>

namespace nKTVIBR100 {

tWatchdog::tWatchdog() : _thread([this] { watch(); }) {}

tWatchdog::~tWatchdog() {
  {
    const std::lock_guard lock(_mutex);
    _isEnding = true;
  }
  _changed.notify_one();
  _thread.join();
}

void tWatchdog::arm(std::string step) {
  {
    const std::lock_guard lock(_mutex);
    _step = std::move(step);
    _deadline = std::chrono::steady_clock::now() + kLimit;
  }
  _changed.notify_one();
}

void tWatchdog::disarm() {
  const std::lock_guard lock(_mutex);
  // Needs no notify: the thread wakes at the old deadline, finds none and waits on.
  _deadline.reset();
}

void tWatchdog::watch() {
  std::unique_lock lock(_mutex);
  while (!_isEnding) {
    if (!_deadline) {
      _changed.wait(lock);
    } else if (_changed.wait_until(lock, *_deadline) == std::cv_status::timeout && _deadline &&
               std::chrono::steady_clock::now() >= *_deadline) {
      std::fprintf(stderr, "Hung for %lld s: %s\n", static_cast<long long>(kLimit.count()), _step.c_str());
      std::abort();
    }
  }
}

}  // namespace nKTVIBR100
