#pragma once

#include <chrono>
#include <condition_variable>
#include <optional>
#include <string>
#include <thread>

namespace nKTVIBR100 {

// Ends the program, naming the step, when a step takes longer than a minute in real time. A wait on the virtual clock
// costs next to nothing, so only a loop that never ends can take so long. A crash or an abort ends the program before
// a test can say where it was, so this says it.
class tWatchdog {
 public:
  static constexpr std::chrono::seconds kLimit{60};

  tWatchdog();
  ~tWatchdog();
  tWatchdog(const tWatchdog&) = delete;
  tWatchdog& operator=(const tWatchdog&) = delete;

  // From now, the step has its full time.
  void arm(std::string step);
  void disarm();

 private:
  void watch();

  std::mutex _mutex;
  std::condition_variable _changed;
  std::string _step;
  std::optional<std::chrono::steady_clock::time_point> _deadline;
  bool _isEnding = false;
  std::thread _thread;
};

}  // namespace nKTVIBR100
