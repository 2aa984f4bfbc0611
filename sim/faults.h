#pragma once

#include <bitset>
#include <string>
#include <utility>
#include <vector>

#include "platform/os/types.h"

namespace nSim {

// What the bench can break. A fault lasts until the board is repaired.
enum class tFault {
  kStalledClock,    // Runs start, but no sample is taken or put out.
  kNeverFinishes,   // A finite run moves its samples and never reports its end.
  kLostCompletion,  // An acquisition interrupts at its end, but never shows that it has finished.
  kInputOverrun,    // An acquisition overruns at its next scan.
  kOutputUnderrun,  // A generation underruns at its next update.
  kBridgeMissing,   // The bridge's regions cannot be mapped.
  kBridgeError,     // The bridge reports an error before the first byte of a download...
  kTransferError,   // ...or after it.
  kBridgeNeverReady,
  kPortNeverHasRoom,
  kFPGANeverDone,  // Even the right bitstream leaves the FPGA unconfigured.
  kCount
};

class tFaults {
 public:
  void set(tFault fault) { _present.set(static_cast<std::size_t>(fault)); }
  bool has(tFault fault) const { return _present[static_cast<std::size_t>(fault)]; }

 private:
  std::bitset<static_cast<std::size_t>(tFault::kCount)> _present;
};

// Bits of a board register that read as given, whatever the board would answer.
struct tStuckBits {
  u32 index;
  u32 mask;
  u32 value;
};

// What a driver did that no real board would forgive.
class tViolations {
 public:
  void add(std::string text) {
    if (_texts.size() < kMostKept) _texts.push_back(std::move(text));
  }
  std::vector<std::string> take() { return std::exchange(_texts, {}); }

 private:
  static constexpr std::size_t kMostKept = 20;
  std::vector<std::string> _texts;
};

}  // namespace nSim
