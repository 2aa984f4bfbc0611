#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// Matches the module's comparisons of one and two bytes with a constant, which libFuzzer leaves to chance: see
// narrowComparisons.cpp. Called from the fuzzer's own thread only.
namespace nFuzz {

// A new input begins: its comparisons are logged afresh.
void beginInput();

// After an input has run: reads what its comparisons say, if it was made by changeInput, and otherwise keeps it to be
// matched next if it brought a comparison closer than any input before it. Its first `fixedBytes` bytes, which choose
// what it tests, are never changed. An input longer than 1024 bytes is not kept.
void endInput(std::span<const std::uint8_t> input, std::size_t fixedBytes);

// Writes to `data` the next input that matching asks for (the input at hand as it is, to log what it compares; an
// input kept, with a stretch of it coloured or a constant in place), and answers its length, or 0 when it asks for
// none now.
std::size_t changeInput(std::uint8_t* data, std::size_t size, std::size_t maxSize, std::size_t fixedBytes,
                        unsigned seed);

}  // namespace nFuzz
