#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/routing/iTopography.h"

// A topography as it is written down: terminals and multiplexers, by name. tTables derives everything else.

namespace nKTVIBR100::nTopography {

using nKTWEG210::makeRouteIdentifier;
using nKTWEG210::tCategory;
using nKTWEG210::tTag;

using tNames = std::vector<std::string>;
using tAttributes = std::vector<nKTWEG210::tRouteAttribute>;

// Terminal flags. Only the routing library knows the bits, so each combination is named after the terminals that have
// it.
constexpr u32 kInternal = 0x66;
constexpr u32 kClockOrInput = 0x52;
constexpr u32 kSharedLine = 0x96;
constexpr u32 kStarOutput = 0x8E;
constexpr u32 kTaskSignal = 0x56;
constexpr u32 kStartClock = 0x42;
constexpr u32 kSynchronising = 0x16;
constexpr u32 kDividedTimebase = 0x12;
constexpr u32 kChipPin = 0x46;
constexpr u32 kCounter1Pin = 0x64;
constexpr u32 kCounterOutput = 0x22;
constexpr u32 kFixedTimebase = 0x62;
constexpr u32 kOscillator = 0x02;

struct tTraits {
  u32 flags = kInternal;
  tCategory category = tCategory::kGeneral;
  tNames sets = {};  // none: in every set
  tTag bus = tTag::kUnknown;
  i32 line = nKTWEG210::kNoLine;
};

struct tTerminal {
  std::string name;
  tTraits traits;
};

// The target is a terminal or an earlier alias. A name that is already taken keeps its meaning.
struct tAlternativeName {
  std::string name;
  std::string target;
};

struct tSource {
  std::string name;
  tAttributes attributes;
  u32 variant = 0;
};

using tSources = std::vector<tSource>;

enum class tRoutable : u32 { kRegisterMap, kTimingController, kAIController, kAO };

struct tMultiplexer {
  std::string destination;
  u16 cost;
  tSources sources;
  tAttributes disconnect = {};  // none: it always passes one of its sources
};

struct tDescription {
  std::array<const char*, nKTWEG210::kTerminalSetCount> terminalSets = {};  // by mask bit
  std::vector<tTerminal> terminals = {};                                    // from vertex 1
  std::vector<tAlternativeName> aliases = {};
  std::array<std::vector<tMultiplexer>, nKTWEG210::kRoutableCount> multiplexers = {};

  void addTerminals(const tNames& names, const tTraits& traits = {});
  void addAliases(const tNames& names, const std::string& target);
  void addMultiplexers(tRoutable routable, const std::vector<tMultiplexer>& added);
};

// As in "PFI1", "PFI2", "PFI3".
tNames numbered(const std::string& stem, u32 first, u32 last);

// For lines whose fields follow one another in a register.
constexpr u32 fieldOfLine(u32 firstField, u32 line) { return firstField + makeRouteIdentifier(0, line); }

// The inputs of a selector field, each with the value that selects it.
using tInputs = std::vector<std::pair<std::string, u32>>;
// The names on the values 0, 1, 2 and so on.
tInputs inOrder(const tNames& names);
// Each source sets the selector, and then the attributes that all have in common.
tSources selectedBy(u32 selector, const tInputs& inputs, const tAttributes& common = {});

// Passes one of its sources, which are on the selector's values 0, 1, 2 and so on.
tMultiplexer choice(const std::string& destination, u16 cost, u32 selector, const tNames& sources);
// The same, and disconnecting it selects the first.
tMultiplexer restingChoice(const std::string& destination, u16 cost, u32 selector, const tNames& sources);
// Passes its source while the field is 1.
tMultiplexer switched(const std::string& destination, u16 cost, const std::string& source, u32 enable);
// Passes one of its inputs while the enable field is 1.
tMultiplexer switched(const std::string& destination, u16 cost, u32 selector, const tInputs& inputs, u32 enable);
// Passes its source as it is (variant 0) or inverted (variant 1).
tMultiplexer inverter(const std::string& destination, u16 cost, const std::string& source, u32 polarity);

}  // namespace nKTVIBR100::nTopography
