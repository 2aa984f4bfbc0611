// Lets the fuzzer feel its way to a byte or a half-word that the module compares with a constant.
//
// libFuzzer keeps the operands of wider comparisons in tables that its changes draw on, but not those of one or two
// bytes: for them it has only its value profile, which folds every comparison site into 512 places. In a module of
// this size most sites share their place with others, so an input that brings one such comparison a bit closer seldom
// counts as new, and the fields of an EEPROM image, which the module checks byte by byte, were found no faster than
// by chance.
//
// The link sends the module's calls of these two hooks here (see CMakeLists.txt). Each marks, in counters of its own
// that libFuzzer takes as features, how many bits its operands differ by at its site, among many more places than the
// value profile has. A comparison that comes closer than ever before at its site is kept for the input's caller, which
// then tries the constant in the place of the value (fuzzTarget.cpp). Then the hook hands over to libFuzzer's own, as
// a jump, so that that one keeps seeing the site that called.
//
// This file is built without coverage (coverageIgnoreList.txt): a comparison of its own would come back here.

#include "fuzz/narrowComparisons.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>

extern "C" {
void __real___sanitizer_cov_trace_const_cmp1(std::uint8_t constant, std::uint8_t value);
void __real___sanitizer_cov_trace_const_cmp2(std::uint16_t constant, std::uint16_t value);
}

namespace nFuzz {
namespace {

constexpr std::size_t kSiteBits = 13;
constexpr std::size_t kSiteCount = std::size_t{1} << kSiteBits;
constexpr std::size_t kDistances = 17;  // 0 to 16 bits
constexpr std::size_t kMostCloser = 8;

// libFuzzer reads this section after each input as more coverage, and clears it before the next.
__attribute__((section("__libfuzzer_extra_counters"), used)) std::uint8_t distanceSeen[kSiteCount][kDistances];

// One more than the fewest bits that each site's operands have differed by, or 0 before the site is first reached.
// Zero to begin with, so that it holds before any constructor runs: the module's own may compare.
std::array<std::atomic<std::uint8_t>, kSiteCount> closest;

// The module's own threads compare as well; the rare comparison that comes closer takes a place here in turn.
std::array<tCloserComparison, kMostCloser> closer;
std::atomic<std::size_t> closerCount;

void note(const void* site, std::uint16_t constant, std::uint16_t value, std::uint8_t width) {
  constexpr std::uint64_t kGolden = 0x9E3779B97F4A7C15;
  const auto index = static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(site) * kGolden) >> (64 - kSiteBits));
  const auto distance = static_cast<std::uint8_t>(__builtin_popcount(constant ^ value));
  distanceSeen[index][distance] = 1;
  const auto mark = static_cast<std::uint8_t>(distance + 1);
  std::uint8_t before = closest[index].load(std::memory_order_relaxed);
  const auto isCloser = [&] { return before == 0 || mark < before; };
  while (isCloser() && !closest[index].compare_exchange_weak(before, mark, std::memory_order_relaxed)) {
  }
  if (!isCloser() || distance == 0) return;
  const std::size_t place = closerCount.fetch_add(1, std::memory_order_relaxed);
  if (place < kMostCloser) closer[place] = {constant, value, width};
}

}  // namespace

void beginInput() { closerCount = 0; }

std::span<const tCloserComparison> closerComparisons() {
  return std::span(closer).first(std::min(closerCount.load(), kMostCloser));
}

}  // namespace nFuzz

extern "C" {

__attribute__((no_sanitize("address"))) void __wrap___sanitizer_cov_trace_const_cmp1(std::uint8_t constant,
                                                                                     std::uint8_t value) {
  nFuzz::note(__builtin_return_address(0), constant, value, 1);
  [[clang::musttail]] return __real___sanitizer_cov_trace_const_cmp1(constant, value);
}

__attribute__((no_sanitize("address"))) void __wrap___sanitizer_cov_trace_const_cmp2(std::uint16_t constant,
                                                                                     std::uint16_t value) {
  nFuzz::note(__builtin_return_address(0), constant, value, 2);
  [[clang::musttail]] return __real___sanitizer_cov_trace_const_cmp2(constant, value);
}
}
