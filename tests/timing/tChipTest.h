#pragma once

#include <map>
#include <sstream>

#include "tests/support/tBoardTest.h"
#include "timing/tTKRHelper.h"

namespace nKTVIBR100 {

// A timing controller on a board whose bus is recorded.
class tChipTest : public tBoardTest {
 protected:
  tChipTest() { board.recordTraffic(); }

  void initializeQuietly() {
    helper.initialize(status);
    board.takeTraffic();
  }

  // The traffic since the last call, values in hexadecimal: "12=c" writes window 12, "@4=80" writes bus offset 4, "18?"
  // and "@4?" read. "AI( )AI" and "AO( )AO" are the configuration commands. Fails on a window used without the bus
  // lock.
  std::string takeSequence() {
    constexpr u32 kSelect = 0;
    constexpr u32 kData = 2;
    static const std::map<std::string, std::string> kCommands{
        {"72=10", "AI("}, {"72=100", ")AI"}, {"72=20", "AO("}, {"72=200", ")AO"}};
    std::string sequence;
    std::string selected;
    for (const nSim::tAccess& access : board.takeTraffic()) {
      EXPECT_TRUE(access.offset > kData || access.wasBusLocked) << access.toString() << " after " << sequence;
      if (access.offset == kSelect) {
        selected += std::to_string(access.value);
        continue;
      }
      std::ostringstream step;
      step << std::exchange(selected, "");
      if (access.offset != kData) step << '@' << access.offset;
      access.isWrite ? step << '=' << std::hex << access.value : step << '?';
      sequence +=
          (sequence.empty() ? "" : " ") + (kCommands.contains(step.str()) ? kCommands.at(step.str()) : step.str());
    }
    return sequence + selected;
  }

  nSim::tBoard& board = plugInLarx();
  nKTTKR200::tTKR chip{deviceNumberOf(board), 0, nullptr};
  tTKRHelper helper{chip};
};

}  // namespace nKTVIBR100
