#pragma once

#include <cstdint>
#include <span>

// What the module's comparisons of one and two bytes with a constant showed while the fuzzer ran an input: see
// narrowComparisons.cpp.
namespace nFuzz {

// A comparison that came closer to its constant than it ever had in this process, with what it compared.
struct tCloserComparison {
  std::uint16_t constant;
  std::uint16_t value;
  std::uint8_t width;  // in bytes
};

// Forgets what the last input brought closer; a new input begins.
void beginInput();
// The comparisons that the input since beginInput brought closer, at most a few of them.
std::span<const tCloserComparison> closerComparisons();

}  // namespace nFuzz
