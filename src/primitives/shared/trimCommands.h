#pragma once

#include "primitives/shared/tCommandBlocks.h"

namespace nKTVIBR100 {

// The two shapes of an FPGA updater's commands for a gain or offset word.

template <class Updator>
void writeTrimWord(Updator& updator, void (Updator::*write)(u32, u32, tStatus2&), tCommandBlocks& blocks,
                   tStatus2& status) {
  const u32 channel = blocks.take<u32>();
  (updator.*write)(channel, blocks.take<u32>(), status);
}

template <class Updator>
void readTrimWord(Updator& updator, u32 (Updator::*read)(u32, tStatus2&) const, tCommandBlocks& blocks,
                  tStatus2& status) {
  const u32 channel = blocks.take<u32>();
  blocks.answer([&] { return (updator.*read)(channel, status); });
}

}  // namespace nKTVIBR100
