#include "topography/tDescription.h"

namespace nKTVIBR100::nTopography {

void tDescription::addTerminals(const tNames& names, const tTraits& traits) {
  for (const std::string& name : names) terminals.push_back({name, traits});
}

void tDescription::addAliases(const tNames& names, const std::string& target) {
  for (const std::string& name : names) aliases.push_back({name, target});
}

void tDescription::addMultiplexers(tRoutable routable, const std::vector<tMultiplexer>& added) {
  auto& list = multiplexers[static_cast<u32>(routable)];
  list.insert(list.end(), added.begin(), added.end());
}

tNames numbered(const std::string& stem, u32 first, u32 last) {
  tNames names;
  for (u32 number = first; number <= last; ++number) names.push_back(stem + std::to_string(number));
  return names;
}

tInputs inOrder(const tNames& names) {
  tInputs inputs;
  for (u32 value = 0; value < names.size(); ++value) inputs.emplace_back(names[value], value);
  return inputs;
}

tSources selectedBy(u32 selector, const tInputs& inputs, const tAttributes& common) {
  tSources sources;
  for (const auto& [name, value] : inputs) {
    tAttributes attributes{{selector, value}};
    for (const auto& attribute : common) attributes.push_back(attribute);
    sources.push_back({name, attributes});
  }
  return sources;
}

tMultiplexer choice(const std::string& destination, u16 cost, u32 selector, const tNames& sources) {
  return {destination, cost, selectedBy(selector, inOrder(sources))};
}

tMultiplexer restingChoice(const std::string& destination, u16 cost, u32 selector, const tNames& sources) {
  return {destination, cost, selectedBy(selector, inOrder(sources)), {{selector, 0}}};
}

tMultiplexer switched(const std::string& destination, u16 cost, const std::string& source, u32 enable) {
  return {destination, cost, selectedBy(enable, {{source, 1}}), {{enable, 0}}};
}

tMultiplexer switched(const std::string& destination, u16 cost, u32 selector, const tInputs& inputs, u32 enable) {
  return {destination, cost, selectedBy(selector, inputs, {{enable, 1}}), {{enable, 0}}};
}

tMultiplexer inverter(const std::string& destination, u16 cost, const std::string& source, u32 polarity) {
  return {destination, cost, {{source, {{polarity, 0}}, 0}, {source, {{polarity, 1}}, 1}}};
}

}  // namespace nKTVIBR100::nTopography
