#pragma once

#include "platform/os/types.h"

namespace nKTVIBR100 {

// What a poll does once its last pause is over.
enum class tAtLimit {
  kGiveUp,
  // The board sees one more read, but its answer comes too late to count.
  kLookAndGiveUp,
};

// Every wait on a board: looks up to `limit` times, pausing after each miss, and answers whether a look succeeded.
template <class Condition, class Pause>
bool pollUntil(Condition&& condition, u32 limit, Pause&& pause, tAtLimit atLimit = tAtLimit::kGiveUp) {
  for (u32 misses = 0; misses < limit; ++misses) {
    if (condition()) return true;
    pause();
  }
  if (atLimit == tAtLimit::kLookAndGiveUp) static_cast<void>(condition());
  return false;
}

}  // namespace nKTVIBR100
