#pragma once

#include "topography/tDescription.h"

// The timing controller's half of a board. It is written in the chip's own names, which aliases tie to the board's.

namespace nKTVIBR100::nTopography {

constexpr u32 kChipBusLineCount = 7;

struct tChipWiring {
  // The board's names of the chip's trigger bus pins go by this stem.
  const char* busStem;
  std::array<u16, kChipBusLineCount> busLineCosts;
  // Whether the board has "ao/SampleClock" and "ao/StartTrigger".
  bool hasAOTerminals = false;
  // A bus pin, such as "TKR/TBUS5", that does not reach the board's line of that number.
  tNames unwiredBusPins = {};
};

void addAITerminals(tDescription& board);
// The counters, the timebases and the constant levels.
void addCounterAndSourceTerminals(tDescription& board);
// The chip's inner terminals, its aliases, and the multiplexers of the chip and of the AI and AO sides.
void addTimingController(tDescription& board, const tChipWiring& wiring);

}  // namespace nKTVIBR100::nTopography
