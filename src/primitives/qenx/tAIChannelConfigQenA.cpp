#include "primitives/qenx/tAIChannelConfigQenA.h"

#include <algorithm>

#include "core/tModuleStatic.h"
#include "primitives/tSupervisorOf.h"

namespace nKTVIBR100 {
namespace {

constexpr tOrigin kOrigin{kComponentName, "tAIChannelConfigQenA"};

using tAIChannelConfigQenAPrimitiveSupervisor =
    tCommitOnlySupervisor<tAIChannelConfigQenAPrimitiveSettings, tAIChannelConfigQenA>;
tRegistered<tAIChannelConfigQenAPrimitiveSupervisor> registration;

}  // namespace

void tAIChannelConfigQenA::commit(tStatus2& status) {
  const tChannelList& sources = settings().register1ChannelBits.get();
  const tChannelList& enables = settings().register11ChannelBits.get();
  const tChannelList& register12Bits = settings().register12ChannelBits.get();
  const tChannelList& register13Bits = settings().register13ChannelBits.get();
  if (std::min({sources.size(), enables.size(), register12Bits.size(), register13Bits.size()}) < _channelCount) {
    return kOrigin.raise(status, kErrorBadParameter);
  }

  for (u32 channel = 0; channel < _channelCount; ++channel) {
    _helper.setRegister1ChannelBit(channel, sources[channel] != 0, status);
    if (sources[channel] == 1) _helper.setRegister1Bit8(settings().register1Bit8.get(), status);
  }
  _helper.commitRegister1(status);

  const auto setBits = [&](const tChannelList& list, auto setBit) {
    for (u32 channel = 0; channel < _channelCount; ++channel) (_helper.*setBit)(channel, list[channel] != 0, status);
  };
  setBits(register12Bits, &tRegMapHelperQenA::setRegister12ChannelBit);
  _helper.flushRegister12(status);
  setBits(register13Bits, &tRegMapHelperQenA::setRegister13ChannelBit);
  _helper.flushRegister13(status);
  setBits(enables, &tRegMapHelperQenA::setRegister11ChannelBit);
  _helper.flushRegister11(status);
}

}  // namespace nKTVIBR100
