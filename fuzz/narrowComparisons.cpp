// Lets the fuzzer find a byte or a half-word that the module compares with a constant.
//
// libFuzzer keeps the operands of wider comparisons in tables that its changes draw on, but not those of one or two
// bytes: for them it has only its value profile, which folds every comparison site into 512 places. In a module of
// this size most sites share their place with others, so an input that brings one such comparison a bit closer seldom
// counts as new, and the fields of an EEPROM image, which the module checks byte by byte, were found no faster than
// by chance.
//
// The link sends the module's calls of these two hooks here (see CMakeLists.txt). Each marks, in counters of its own
// that libFuzzer takes as features, how many bits its operands differ by at its site, among many more places than the
// value profile has. A comparison that comes closer than ever before at its site is noted with its operands; the
// input that brought it is kept, and the fuzzer's changes then try the constant in each place after its head that held
// the value. Then the hook hands over to libFuzzer's own, as a jump, so that that one keeps seeing the site that
// called.
//
// This file is built without coverage (coverageIgnoreList.txt): a comparison of its own would come back here.

#include "fuzz/narrowComparisons.h"

#include <algorithm>
#include <array>
#include <atomic>

extern "C" {
void __real___sanitizer_cov_trace_const_cmp1(std::uint8_t constant, std::uint8_t value);
void __real___sanitizer_cov_trace_const_cmp2(std::uint16_t constant, std::uint16_t value);
}

namespace nFuzz {
namespace {

constexpr std::size_t kSiteBits = 13;
constexpr std::size_t kSiteCount = std::size_t{1} << kSiteBits;
constexpr std::size_t kDistances = 17;  // 0 to 16 bits

// libFuzzer reads this section after each input as more coverage, and clears it before the next.
__attribute__((section("__libfuzzer_extra_counters"), used)) std::uint8_t distanceSeen[kSiteCount][kDistances];

// One more than the fewest bits that each site's operands have differed by, or 0 before the site is first reached.
// Zero to begin with, so that it holds before any constructor runs: the module's own may compare.
std::array<std::atomic<std::uint8_t>, kSiteCount> closest;

struct tComparison {
  std::uint16_t constant;
  std::uint16_t value;
  std::uint8_t width;  // in bytes
};

// What the input that runs now has brought closer. A host may call the module from several threads, so the places
// are taken atomically. The first inputs reach thousands of sites at once; those beyond the places count as reached
// all the same, so that later inputs take their places only for a site they bring closer or reach first, and what an
// input has just found does not wait behind what the first ones reached.
constexpr std::size_t kMostPerInput = 16;
std::array<tComparison, kMostPerInput> broughtCloser;
std::atomic<std::size_t> broughtCloserCount;

// Where a site lands among the counters: the same in every process of one build, so that the processes of a forked
// run agree on their features, whatever address the build is loaded at.
std::size_t siteIndex(const void* site) {
  constexpr std::uint64_t kGolden = 0x9E3779B97F4A7C15;
  const std::uintptr_t offset = reinterpret_cast<std::uintptr_t>(site) - reinterpret_cast<std::uintptr_t>(&beginInput);
  return static_cast<std::size_t>((offset * kGolden) >> (64 - kSiteBits));
}

void note(const void* site, std::uint16_t constant, std::uint16_t value, std::uint8_t width) {
  const std::size_t index = siteIndex(site);
  const auto distance = static_cast<std::uint8_t>(__builtin_popcount(constant ^ value));
  distanceSeen[index][distance] = 1;
  const auto mark = static_cast<std::uint8_t>(distance + 1);
  const std::uint8_t before = closest[index].load(std::memory_order_relaxed);
  if (before != 0 && mark >= before) return;
  closest[index].store(mark, std::memory_order_relaxed);
  if (distance == 0) return;
  const std::size_t place = broughtCloserCount.fetch_add(1, std::memory_order_relaxed);
  if (place < kMostPerInput) broughtCloser[place] = {constant, value, width};
}

// An input kept for a comparison that it brought closer, and where in it the search for the compared value stands.
// Fixed storage, so that keeping an input after its run allocates nothing: libFuzzer would take an allocation that
// outlives the run for a leak and run the input again to see.
constexpr std::size_t kLongestKept = 1024;
struct tKeptInput {
  std::array<std::uint8_t, kLongestKept> bytes;
  std::size_t size;
  tComparison comparison;
  std::size_t next;  // twice the byte, and 1 for the big-endian order
};

// A stack whose oldest fall off: the comparison that an input has just brought closer is the likeliest to be matched
// next.
constexpr std::size_t kMostKept = 256;
std::array<tKeptInput, kMostKept> kept;
std::size_t newestKept;
std::size_t keptCount;

// Byte `index` of `word` as it stands in an input, in the order that the search has reached.
std::uint8_t byteOf(std::uint16_t word, std::size_t index, const tKeptInput& input) {
  const bool isBigEndian = input.next % 2 != 0;
  return static_cast<std::uint8_t>(word >> 8 * (isBigEndian ? input.comparison.width - 1 - index : index));
}

// Moves the search to the next place that holds the value, in either byte order; false when none is left.
bool findValue(tKeptInput& input) {
  const std::size_t width = input.comparison.width;
  for (; input.next / 2 + width <= input.size; ++input.next) {
    if (input.next % 2 != 0 && width == 1) continue;
    bool holdsValue = true;
    for (std::size_t index = 0; index < width; ++index) {
      holdsValue &= input.bytes[input.next / 2 + index] == byteOf(input.comparison.value, index, input);
    }
    if (holdsValue) return true;
  }
  return false;
}

}  // namespace

void beginInput() { broughtCloserCount = 0; }

void keepInput(std::span<const std::uint8_t> input, std::size_t fixedBytes) {
  if (input.size() > kLongestKept) return;
  const std::size_t count = std::min(broughtCloserCount.load(), kMostPerInput);
  for (const tComparison& comparison : std::span(broughtCloser).first(count)) {
    newestKept = (newestKept + 1) % kMostKept;
    keptCount = std::min(keptCount + 1, kMostKept);
    tKeptInput& place = kept[newestKept];
    std::copy(input.begin(), input.end(), place.bytes.begin());
    place.size = input.size();
    place.comparison = comparison;
    place.next = 2 * fixedBytes;
  }
}

std::size_t placeConstant(std::uint8_t* data, std::size_t maxSize) {
  for (; keptCount > 0; --keptCount, newestKept = (newestKept + kMostKept - 1) % kMostKept) {
    tKeptInput& input = kept[newestKept];
    if (input.size > maxSize || !findValue(input)) continue;
    std::copy_n(input.bytes.begin(), input.size, data);
    for (std::size_t index = 0; index < input.comparison.width; ++index) {
      data[input.next / 2 + index] = byteOf(input.comparison.constant, index, input);
    }
    ++input.next;
    return input.size;
  }
  return 0;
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
