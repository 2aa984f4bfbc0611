#include "platform/timing_chip/tRoutableTKR.h"

#include <algorithm>

namespace nKTTKRR100 {
namespace {

constexpr nKTZEK100::tOrigin kOrigin{"kttkrrp", "tRoutableTKR"};

// Fields of one width that follow one another in a register.
struct tFieldRun {
  u32 index;
  u32 firstField;
  u32 lastField;
  u32 lowestBit;
  u32 width;
};

// Indexes 8, 55, 57 and 59 also hold fields that the module programs; the runs stay clear of those.
// clang-format off
constexpr tFieldRun kRuns[] = {
    // index fields  bit width
    { 8,     6,  6,  10, 1},  // which start pulse leaves the chip
    {41,     1,  2,   0, 5},  // counter 0: source and gate
    {41,     3,  4,  10, 1},  //            their polarities
    {42,     1,  2,   0, 5},  // counter 1: source and gate
    {42,     3,  4,  10, 1},  //            their polarities
    {45,     1,  1,   0, 3},  // counter 0's output
    {45,     2,  4,   3, 1},  // its enable; counter 1's output polarity and enable
    {46,     1,  1,   0, 2},  // the external multiplexer clock
    {46,     2,  2,   2, 1},  // its enable
    {54,     1,  4,   0, 3},  // board lines 0 to 3
    {54,     5,  8,  12, 1},  // their enables
    {55,     4,  5,   5, 1},  // PFI0's output and input locks
    {57,     9, 12,   0, 1},  // the slow, AI, AO and counter timebases
    {59,     3, 12,   2, 1},  // output enables of PFI0 to PFI9
    {60,     1,  4,   0, 4},  // trigger bus lines 0 to 3
    {61,     1,  3,   0, 4},  // lines 4 to 6
    {61,     4,  4,  12, 1},  // the sub-selection
    {62,     1,  9,   0, 1},  // the lines' enables, the master timebase, the bus clock's enable
};
// clang-format on

}  // namespace

void tRoutableTKR::setAttribute(u32 identifier, u32 value, tStatus2& status) {
  const u32 index = nKTWEG210::routeHandlerOf(identifier);
  const u32 field = nKTWEG210::routeFieldOf(identifier);
  const tFieldRun* run = std::find_if(std::begin(kRuns), std::end(kRuns), [&](const tFieldRun& candidate) {
    return candidate.index == index && field >= candidate.firstField && field <= candidate.lastField;
  });
  if (run == std::end(kRuns)) return kOrigin.raise(status, kErrorIndexNotSupported);
  const u32 largest = (1U << run->width) - 1;
  if (value > largest) return kOrigin.raise(status, kErrorBadArgument);

  const u32 shift = run->lowestBit + (field - run->firstField) * run->width;
  _chip.runLocked(&status, [&] {
    _chip.setRegister(index, (_chip.shadow(index) & ~(largest << shift)) | value << shift, &status);
  });
}

void tRoutableTKR::commit(tStatus2& status) {
  _chip.runLocked(&status, [&] {
    for (const tFieldRun& run : kRuns) _chip.flushLibraryRegister(run.index, &status, false);
  });
}

}  // namespace nKTTKRR100
