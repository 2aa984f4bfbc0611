#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/os/types.h"

namespace nSim {

// One bus access, and what the board made of it.
struct tAccess {
  enum tTarget { kOther, kBoardRegister, kTimingRegister };

  bool isWrite = false;
  u32 region = 0;
  u32 offset = 0;
  u32 width = 0;
  u32 value = 0;

  tTarget target = kOther;  // Selecting a window is kOther.
  u32 index = 0;            // The board register's number, or the timing controller's window.
  u64 time = 0;
  bool wasBusLocked = false;

  std::string toString() const;
};

using tTraffic = std::vector<tAccess>;
using tWrites = std::vector<std::pair<u32, u32>>;

// The writes among the traffic, in order, as {offset, value}, {register, value} and {window, value}.
tWrites busWrites(const tTraffic& traffic);
tWrites registerWrites(const tTraffic& traffic);
tWrites timingWrites(const tTraffic& traffic);

// The timing controller's words that have a bus offset of their own go by these, as if they were windows.
constexpr u32 kDirectWordBase = 0x1000;
constexpr u32 kAIAcknowledge = kDirectWordBase + 4;
constexpr u32 kAOAcknowledge = kDirectWordBase + 6;
constexpr u32 kAIDirectCommand = kDirectWordBase + 8;
constexpr u32 kAODirectCommand = kDirectWordBase + 10;

}  // namespace nSim
