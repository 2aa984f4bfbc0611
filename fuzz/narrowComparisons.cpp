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
// value profile has, and notes the comparison in the run's log while its site has never seen its operands equal. Then
// the hook hands over to libFuzzer's own, as a jump, so that that one keeps seeing the site that called.
//
// Where in an input a compared value comes from, the log shows by colouring: the input runs again with a stretch of
// its bytes made random, and a comparison whose value now matches the random bytes at some place of that stretch, as
// it matched the input's own bytes there before, takes its value from that place. The constant then goes there. One
// run finds the place wherever it lies, among hundreds of bytes that hold the same value, so a field deep in an EEPROM
// image is reached as soon as one at its start. An input that meets a comparison so is coloured in its turn, around
// the byte just placed but never over it, for the comparison that a check of two bytes makes once its first byte
// passes. Inputs are matched one at a time: the latest that came closer at a site, or else the one at hand.
//
// This file is built without coverage (coverageIgnoreList.txt): a comparison of its own would come back here.

#include "fuzz/narrowComparisons.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <bitset>
#include <optional>
#include <random>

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

// What is known of a site is kept among more places than the counters have, so that a site seldom passes for another
// that has already met its constant.
constexpr std::size_t kKeyBits = 16;
constexpr std::size_t kKeyCount = std::size_t{1} << kKeyBits;

// One more than the fewest bits that each site's operands have differed by, or 0 before the site is first reached.
// Zero to begin with, so that it holds before any constructor runs: the module's own may compare.
std::array<std::atomic<std::uint8_t>, kKeyCount> closest;
constexpr std::uint8_t kMet = 1;

// How often the constant of each site has been put in an input: the sites tried least go first.
std::array<std::uint8_t, kKeyCount> placedCount;

struct tComparison {
  std::uint16_t key;
  std::uint16_t constant;
  std::uint16_t value;
  std::uint8_t width;  // in bytes
};

// The comparisons of a run whose sites had not met their constants, in the order made. A host may call the module
// from several threads, so the places are taken atomically.
constexpr std::size_t kLogSize = std::size_t{1} << 16;
struct tLog {
  std::array<tComparison, kLogSize> entries;
  std::atomic<std::size_t> count;

  std::span<const tComparison> made() const { return std::span(entries).first(std::min(count.load(), kLogSize)); }
};

// The log of the run under way, that of the input being matched, and that of the latest input that came closer at a
// site, the next to be matched. They change roles by their pointers.
std::array<tLog, 3> logs;
tLog* running = &logs[0];

// How many sites the run under way brought closer than ever before, and how many met their constants for the first
// time.
std::atomic<std::size_t> broughtCloser;
std::atomic<std::size_t> newlyMet;

std::uint64_t hashOf(const void* site) {
  constexpr std::uint64_t kGolden = 0x9E3779B97F4A7C15;
  // From the build's own start, so that the processes of a run on several workers agree on their features, whatever
  // address the build is loaded at.
  const std::uintptr_t offset = reinterpret_cast<std::uintptr_t>(site) - reinterpret_cast<std::uintptr_t>(&beginInput);
  return offset * kGolden;
}

void note(const void* site, std::uint16_t constant, std::uint16_t value, std::uint8_t width) {
  const std::uint64_t hash = hashOf(site);
  const auto distance = static_cast<std::uint8_t>(__builtin_popcount(constant ^ value));
  distanceSeen[hash >> (64 - kSiteBits)][distance] = 1;
  const auto key = static_cast<std::uint16_t>(hash >> (64 - kKeyBits));
  const std::uint8_t before = closest[key].load(std::memory_order_relaxed);
  if (before == kMet) return;
  const std::size_t place = running->count.fetch_add(1, std::memory_order_relaxed);
  if (place < kLogSize) running->entries[place] = {key, constant, value, width};
  const auto mark = static_cast<std::uint8_t>(distance + 1);
  if (before != 0 && mark >= before) return;
  closest[key].store(mark, std::memory_order_relaxed);
  broughtCloser.fetch_add(1, std::memory_order_relaxed);
  if (mark == kMet) newlyMet.fetch_add(1, std::memory_order_relaxed);
}

// An input with the log of its run. Fixed storage, so that keeping an input after its run allocates nothing:
// libFuzzer would take an allocation that outlives the run for a leak and run the input again to see.
constexpr std::size_t kLongestKept = 1024;
struct tRun {
  std::array<std::uint8_t, kLongestKept> bytes;
  std::size_t size = 0;
  std::size_t fixedBytes = 0;
  tLog* log = nullptr;
  // The bytes whose constants met their comparisons: colouring them would take the input off the path that it was
  // kept for.
  std::bitset<kLongestKept> held;

  void keep(std::span<const std::uint8_t> input, std::size_t fixed) {
    std::copy(input.begin(), input.end(), bytes.begin());
    size = input.size();
    fixedBytes = fixed;
    std::swap(log, running);
    held.reset();
  }
};

// The input being matched, and the latest that came closer at a site, to be matched next.
tRun matched{.log = &logs[1]};
tRun latest{.log = &logs[2]};
bool isMatching = false;
bool hasLatest = false;

// Where the constant of a site goes in the input being matched.
struct tPlacement {
  std::uint16_t key;
  std::uint16_t constant;
  std::uint16_t place;
  std::uint8_t width;
  bool isBigEndian;
};
constexpr std::size_t kMostPlacements = 16;
std::array<tPlacement, kMostPlacements> placements;
std::size_t placementCount;
std::size_t nextPlacement;

// Each input being matched is coloured so many times, each time over a stretch of its own.
constexpr unsigned kColouringsPerInput = 8;
unsigned colourings;
std::size_t colouredBegin;
std::size_t colouredEnd;
// Where the constant went that made the input being matched meet its comparison: a field goes on next to it.
std::optional<std::size_t> lastPlace;

// The input that the fuzzer was last handed, and why: its run tells what it was made for.
enum class tPurpose : std::uint8_t { kNone, kTrace, kColoured, kPlaced };
tPurpose pending = tPurpose::kNone;
std::array<std::uint8_t, kLongestKept> pendingBytes;
std::size_t pendingSize;

std::size_t handOver(std::uint8_t* data, std::span<const std::uint8_t> bytes, tPurpose purpose) {
  // The input at hand is handed back where it lies: a copy onto itself is not allowed.
  if (bytes.data() != data) std::copy(bytes.begin(), bytes.end(), data);
  std::copy(bytes.begin(), bytes.end(), pendingBytes.begin());
  pendingSize = bytes.size();
  pending = purpose;
  return bytes.size();
}

// A set of comparisons, emptied by a new generation rather than by clearing.
class tComparisonSet {
 public:
  void clear() { ++_generation; }
  // False if the comparison was already in the set, or the set is full.
  bool insert(const tComparison& comparison) {
    const std::uint64_t packed = packedOf(comparison);
    for (std::size_t index = slotOf(packed), probes = 0; probes < kMostProbes; ++probes, index = (index + 1) % kSlots) {
      if (_generations[index] != _generation) {
        _generations[index] = _generation;
        _packed[index] = packed;
        return true;
      }
      if (_packed[index] == packed) return false;
    }
    return false;
  }
  bool contains(const tComparison& comparison) const {
    const std::uint64_t packed = packedOf(comparison);
    for (std::size_t index = slotOf(packed), probes = 0; probes < kMostProbes; ++probes, index = (index + 1) % kSlots) {
      if (_generations[index] != _generation) return false;
      if (_packed[index] == packed) return true;
    }
    return false;
  }

 private:
  static constexpr std::size_t kSlotBits = 17;
  static constexpr std::size_t kSlots = std::size_t{1} << kSlotBits;
  static constexpr std::size_t kMostProbes = 64;

  static std::uint64_t packedOf(const tComparison& comparison) {
    return std::uint64_t{comparison.key} << 40 | std::uint64_t{comparison.width} << 32 |
           std::uint64_t{comparison.constant} << 16 | comparison.value;
  }
  static std::size_t slotOf(std::uint64_t packed) {
    return static_cast<std::size_t>((packed * 0x9E3779B97F4A7C15) >> (64 - kSlotBits));
  }

  std::array<std::uint64_t, kSlots> _packed{};
  std::array<std::uint32_t, kSlots> _generations{};
  std::uint32_t _generation = 1;
};

tComparisonSet comparedBefore;
tComparisonSet comparedNow;

// Draws the colours, and chooses among sites tried as often.
std::minstd_rand draw;

// The value of `width` bytes at `bytes`, in either order.
std::uint16_t valueAt(const std::uint8_t* bytes, std::uint8_t width, bool isBigEndian) {
  if (width == 1) return bytes[0];
  return isBigEndian ? static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1])
                     : static_cast<std::uint16_t>(bytes[1] << 8 | bytes[0]);
}

void addPlacement(const tPlacement& placement) {
  if (placementCount < kMostPlacements) {
    placements[placementCount++] = placement;
    return;
  }
  // Full: a site tried less often takes the place of the one tried most.
  auto* most = std::max_element(placements.begin(), placements.end(), [](const tPlacement& a, const tPlacement& b) {
    return placedCount[a.key] < placedCount[b.key];
  });
  if (placedCount[placement.key] < placedCount[most->key] ||
      (placedCount[placement.key] == placedCount[most->key] && draw() % 2 == 0)) {
    *most = placement;
  }
}

// After the coloured input has run: each comparison whose value the coloured stretch holds at some place, where the
// input being matched held the value that the same site compared in its run, gets the constant at that place.
void findPlaces(std::span<const std::uint8_t> coloured) {
  comparedBefore.clear();
  for (const tComparison& comparison : matched.log->made()) comparedBefore.insert(comparison);
  comparedNow.clear();
  placementCount = 0;
  nextPlacement = 0;
  // Random bytes match a value here and there by chance as well. A few of the places are kept, drawn evenly from all
  // that match, so that a place late in the stretch has the same chance as an early one.
  constexpr std::size_t kMostPlacesPerComparison = 4;
  for (const tComparison& comparison : running->made()) {
    if (closest[comparison.key].load(std::memory_order_relaxed) == kMet || !comparedNow.insert(comparison) ||
        comparedBefore.contains(comparison)) {
      continue;
    }
    std::array<tPlacement, kMostPlacesPerComparison> chosen;
    std::size_t found = 0;
    for (std::size_t place = colouredBegin; place + comparison.width <= colouredEnd; ++place) {
      for (const bool isBigEndian : {false, true}) {
        if (isBigEndian && comparison.width == 1) continue;
        const bool isHeld = matched.held[place] || (comparison.width == 2 && matched.held[place + 1]);
        if (isHeld || valueAt(&coloured[place], comparison.width, isBigEndian) != comparison.value) continue;
        tComparison uncoloured = comparison;
        uncoloured.value = valueAt(&matched.bytes[place], comparison.width, isBigEndian);
        if (!comparedBefore.contains(uncoloured)) continue;
        const std::size_t slot = found < kMostPlacesPerComparison ? found : draw() % (found + 1);
        ++found;
        if (slot < kMostPlacesPerComparison) {
          chosen[slot] = {comparison.key, comparison.constant, static_cast<std::uint16_t>(place), comparison.width,
                          isBigEndian};
        }
      }
    }
    for (const tPlacement& placement : std::span(chosen).first(std::min(found, kMostPlacesPerComparison))) {
      addPlacement(placement);
    }
  }
  std::sort(placements.begin(), placements.begin() + static_cast<std::ptrdiff_t>(placementCount),
            [](const tPlacement& a, const tPlacement& b) { return placedCount[a.key] < placedCount[b.key]; });
}

void startMatching(tRun& run) {
  if (&run != &matched) std::swap(matched, run);
  isMatching = true;
  lastPlace.reset();
  colourings = 0;
  placementCount = 0;
  nextPlacement = 0;
}

}  // namespace

void beginInput() {
  running->count = 0;
  broughtCloser = 0;
  newlyMet = 0;
}

void endInput(std::span<const std::uint8_t> input, std::size_t fixedBytes) {
  const bool isPending = pending != tPurpose::kNone && input.size() == pendingSize &&
                         std::equal(input.begin(), input.end(), pendingBytes.begin());
  const tPurpose purpose = isPending ? pending : tPurpose::kNone;
  pending = tPurpose::kNone;
  if (input.size() > kLongestKept || input.size() <= fixedBytes) return;
  switch (purpose) {
    case tPurpose::kTrace:
      matched.keep(input, fixedBytes);
      startMatching(matched);
      break;
    case tPurpose::kColoured:
      findPlaces(input);
      break;
    case tPurpose::kPlaced:
      // The constant has met its comparison, or another: what lies beyond it is matched next.
      if (newlyMet > 0) {
        const tPlacement& placement = placements[nextPlacement - 1];
        std::bitset<kLongestKept> held = matched.held;
        for (std::size_t index = 0; index < placement.width; ++index) held.set(placement.place + index);
        matched.keep(input, fixedBytes);
        matched.held = held;
        startMatching(matched);
        lastPlace = placement.place;
      }
      break;
    case tPurpose::kNone:
      if (broughtCloser > 0) {
        latest.keep(input, fixedBytes);
        hasLatest = true;
      }
      break;
  }
}

std::size_t changeInput(std::uint8_t* data, std::size_t size, std::size_t maxSize, std::size_t fixedBytes,
                        unsigned seed) {
  draw.seed(seed);
  if (!isMatching && hasLatest) {
    hasLatest = false;
    startMatching(latest);
  }
  if (!isMatching) {
    // Nothing new to match: the input at hand runs as it is, and its log says what it compares.
    if (size > kLongestKept || size <= fixedBytes) return 0;
    return handOver(data, std::span(data, size), tPurpose::kTrace);
  }
  if (matched.size > maxSize) {
    isMatching = false;
    return 0;
  }
  const std::span<const std::uint8_t> bytes(matched.bytes.data(), matched.size);
  std::array<std::uint8_t, kLongestKept> changed;
  std::copy(bytes.begin(), bytes.end(), changed.begin());
  const std::span<std::uint8_t> input(changed.data(), matched.size);

  if (nextPlacement < placementCount) {
    const tPlacement& placement = placements[nextPlacement++];
    for (std::size_t index = 0; index < placement.width; ++index) {
      const std::size_t shift = 8 * (placement.isBigEndian ? placement.width - 1 - index : index);
      input[placement.place + index] = static_cast<std::uint8_t>(placement.constant >> shift);
    }
    if (placedCount[placement.key] < UINT8_MAX) ++placedCount[placement.key];
    return handOver(data, input, tPurpose::kPlaced);
  }
  if (colourings++ == kColouringsPerInput) {
    isMatching = false;
    return 0;
  }
  if (lastPlace) {
    constexpr std::size_t kNearby = 8;
    colouredBegin = std::max(matched.fixedBytes, *lastPlace - std::min(*lastPlace, kNearby));
    colouredEnd = std::min(matched.size, *lastPlace + kNearby);
    lastPlace.reset();
  } else {
    // A stretch of 8 bytes up to the whole of what follows the input's head, in powers of two, anywhere after the head.
    const std::size_t body = matched.size - matched.fixedBytes;
    constexpr std::size_t kShortestColoured = 8;
    std::size_t length = body;
    const auto lengths = static_cast<unsigned>(std::bit_width(body / kShortestColoured));
    if (lengths > 0) length = std::min(body, kShortestColoured << draw() % (lengths + 1));
    colouredBegin = matched.fixedBytes + draw() % (body - length + 1);
    colouredEnd = colouredBegin + length;
  }
  for (std::size_t index = colouredBegin; index < colouredEnd; ++index) {
    if (!matched.held[index]) input[index] = static_cast<std::uint8_t>(draw());
  }
  return handOver(data, input, tPurpose::kColoured);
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
