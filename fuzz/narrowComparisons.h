#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// Matches the module's comparisons of one and two bytes with a constant, which libFuzzer leaves to chance: see
// narrowComparisons.cpp. Called from the fuzzer's own thread only.
namespace nFuzz {

// A new input begins: forgets what the last one brought closer.
void beginInput();

// After an input has run: keeps it, once for each of the first sixteen comparisons that it brought closer than any
// input before it (but not to equal), so that the constant can be put in the place of the value it compared. Its first
// `fixedBytes` bytes stay as they are. An input longer than 1024 bytes is not kept.
void keepInput(std::span<const std::uint8_t> input, std::size_t fixedBytes);

// Writes to `data` the newest input kept, with the constant of its comparison in the next place that holds the
// compared value, and answers its length; 0 when no input kept has such a place left.
std::size_t placeConstant(std::uint8_t* data, std::size_t maxSize);

}  // namespace nFuzz
