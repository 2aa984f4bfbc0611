// The configuration of the inputs and outputs, and the commits that bring it to the board.

#include <algorithm>

#include "core/timers.h"
#include "regmap/larxFields.h"
#include "regmap/tRegMapHelperLarx.h"

namespace nKTVIBR100 {

using namespace nLarxFields;

namespace {

struct tRange {
  u32 gain;
  u32 attenuator;
};

// By range code.
constexpr tRange kRanges[] = {{0, kPosition1}, {1, kPosition1}, {0, kPosition2},
                              {1, kPosition2}, {2, kPosition2}, {3, kPosition2}};

constexpr u32 kHandshakeMicroseconds = 10'000;
constexpr u32 kOutputSettlingMicroseconds = 15'000;
constexpr u32 kInputSettlingMicroseconds = 50'000;

constexpr bool isPosition(u32 value) { return value == kPosition1 || value == kPosition2; }

// The size of kRelays for a field that drives no relay.
constexpr u32 relayNumber(u32 field) { return std::find(kRelays.begin(), kRelays.end(), field) - kRelays.begin(); }

}  // namespace

// Inputs

void tRegMapHelperLarx::setRegister5Bits6To7And18To19Checked(u32 value, tStatus2& status) {
  if (!accept(value <= 3, status, 2159)) return;
  _map.set(kCalibrationSource, value, status);
  _map.set(kSecondCalibrationSource, value, status);
}

void tRegMapHelperLarx::setChannelConfigFieldA(u32 value, u32 channel, tStatus2& status) {
  if (!accept(value <= 1, status, 2864) || !accept(channel < _channelCount, status, 2873)) return;
  _map.set(kInputEnable.ofChannel(channel), value, status);
}

void tRegMapHelperLarx::setChannelConfigFieldB(u32 code, u32 channel, tStatus2& status) {
  if (!accept(code < std::size(kRanges), status, 2999) || !accept(channel < _channelCount, status, 3008)) return;
  _map.set(kInputGain.ofChannel(channel), kRanges[code].gain, status);
  setChannelMode(channel, kAttenuatorRelay, kRanges[code].attenuator, status);
}

void tRegMapHelperLarx::setChannelConfigFieldC(u32 value, u32 channel, tStatus2& status) {
  if (!accept(isPosition(value), status, 3156) || !accept(channel < _channelCount, status, 3165)) return;
  setChannelMode(channel, kRelay4, value, status);
}

void tRegMapHelperLarx::setChannelConfigFieldD(u32 value, u32 channel, tStatus2& status) {
  if (!accept(isPosition(value), status, 3303) || !accept(channel < _channelCount, status, 3312)) return;
  setChannelMode(channel, kSourceRelay, value, status);
}

void tRegMapHelperLarx::setChannelConfigFieldE(u32 value, u32 channel, tStatus2& status) {
  if (!accept(value <= 1, status, 3437) || !accept(channel < _channelCount, status, 3446)) return;
  setNeedingHandshake(kInputBit9.ofChannel(channel), value, status);
}

void tRegMapHelperLarx::setChannelModeWithRegister59(u32 value, u32 channel, tStatus2& status) {
  if (!accept(value <= 1, status, 3795) || !accept(channel < _channelCount, status, 3803)) return;
  _channels[channel].register59Request = value != 0;
  _map.set(kRegister59Bit10, hasRegister59Request() ? 1 : 0, status);

  const auto& relays = _channels[channel].pendingRelays;
  if (value != 0) {
    setChannelMode(channel, kRelay7, kPosition1, status);
    setChannelMode(channel, kRelay8, kPosition1, status);
  } else if (relays[relayNumber(kRelay7)] != kPosition2 || relays[relayNumber(kRelay8)] != kPosition1) {
    setChannelMode(channel, kRelay8, kPosition2, status);
  }
}

void tRegMapHelperLarx::setChannelState(u32 state, u32 channel, tStatus2& status) {
  if (!accept(channel < _channelCount, status, 7379) || !accept(state <= 2, status, 7385)) return;
  _channels[channel].requestedState = state;
}

void tRegMapHelperLarx::setChannelMode(u32 channel, u32 field, u32 value, tStatus2& status) {
  static_assert(kRelays.size() == kRelayCount);
  const u32 relay = relayNumber(field);
  if (!accept(channel < _channelCount, status, 7067) || !accept(relay < kRelayCount, status, 7080) ||
      !accept(isPosition(value), status, 7089)) {
    return;
  }
  tChannel& state = _channels[channel];
  const tFieldID command{kInputConfig.ofChannel(channel).index, field};
  const bool wasDirty = _map.isDirty(command.index, &status);
  const bool isNewRequest = std::exchange(state.pendingRelays[relay], value) != value;
  if (state.pendingRelays != state.appliedRelays) {
    _map.set(command, value, status);
  } else if (isNewRequest) {
    // The request takes back an earlier one, whose command would otherwise throw the relay at the next flush.
    _map.set(command, kNoCommand, status);
  }
  // A command alone is no reason to flush: the commit sends it, together with the handshake.
  if (!wasDirty) _map.clearDirty(command.index, &status);
}

void tRegMapHelperLarx::clearChannelBits(u32 channel, tStatus2& status) {
  if (!accept(channel < _channelCount, status, 7270)) return;
  const tFieldID config = kInputConfig.ofChannel(channel);
  for (const u32 relay : kRelays) _map.set({config.index, relay}, kNoCommand, status);
  _map.flush(config, status, kForced);
}

bool tRegMapHelperLarx::hasRegister59Request() const {
  return std::any_of(_channels.begin(), _channels.end(), [](const tChannel& each) { return each.register59Request; });
}

// Outputs

void tRegMapHelperLarx::setOutputConfigBit0(u32 value, u32 output, tStatus2& status) {
  if (!accept(value <= 1, status, 5535) || !accept(output < _outputCount, status, 5544)) return;
  _map.set(kOutputBit0.ofChannel(output), value, status);
}

void tRegMapHelperLarx::setOutputConfigFieldA(u32 value, u32 output, tStatus2& status) {
  if (!accept(value <= kMostAttenuation, status, 5723) || !accept(output < _outputCount, status, 5732)) return;
  _map.write(kOutputAttenuation.ofChannel(output), kMostAttenuation - value, status);
}

void tRegMapHelperLarx::setOutputConfigFieldB(u32 value, u32 output, bool wait, tStatus2& status) {
  if (!accept(value <= 1, status, 5848) || !accept(output < _outputCount, status, 5857)) return;
  _previousOutputBit3[output] = _map.get(kOutputBit3.ofChannel(output), status);
  _map.write(kOutputBit3.ofChannel(output), value, status);
  if (wait) writeRegister49AndWait(status);
}

void tRegMapHelperLarx::setOutputConfigFieldC(u32 value, u32 output, tStatus2& status) {
  if (!accept(value <= 1, status, 5918) || !accept(output < _outputCount, status, 5927)) return;
  setNeedingHandshake(kOutputBit4.ofChannel(output), value, status);
}

void tRegMapHelperLarx::writeRegister49AndWait(tStatus2& status) {
  for (u32 output = 0; output < _outputCount; ++output) {
    if (_previousOutputBit3[output] != 0 || _map.get(kOutputBit3.ofChannel(output), status) == 0) continue;
    startCountdown(kSettlingCountdown, kOutputSettlingMicroseconds, status);
    return waitForZero(kSettlingCountdown, {10, 15'000, kMicroseconds, kErrorOutputSettleTimeout, 709}, status);
  }
}

// Commits

void tRegMapHelperLarx::setNeedingHandshake(tFieldID id, u32 value, tStatus2& status) {
  if (_map.get(id, status) != value) _reconfigurePending = true;
  _map.set(id, value, status);
}

void tRegMapHelperLarx::commit(tStatus2& status, bool force) {
  if (status.isFatal()) return;
  bool movesRelays = force;
  for (u32 channel = 0; channel < _channelCount; ++channel) {
    tChannel& state = _channels[channel];
    if (state.appliedRelays == state.pendingRelays) continue;
    state.appliedRelays = state.pendingRelays;
    _map.markDirty(kInputConfig.ofChannel(channel).index, &status);
    movesRelays = true;
  }
  _map.flushAll(&status, force);
  writeRegister49AndWait(status);
  if (status.isFatal() || !(movesRelays || _reconfigurePending)) return;

  // The relays latch: one handshake throws them, and a second one releases their coils.
  _reconfigurePending = false;
  handshake(status, 6989);
  for (u32 channel = 0; channel < _channelCount; ++channel) clearChannelBits(channel, status);
  handshake(status, 7042);
}

void tRegMapHelperLarx::handshake(tStatus2& status, i32 line) {
  waitForBoardReady(status);
  startCountdown(kHandshakeCountdown, kHandshakeMicroseconds, status);
  sleepFor<tTimerPrecise>(kHandshakeMicroseconds, kMicroseconds, &status.code());
  waitForZero(kHandshakeCountdown, {5, 1, kMilliseconds, kErrorCommitHandshakeTimeout, line}, status);
}

void tRegMapHelperLarx::commitWithSettling(tStatus2& status, bool force) {
  _map.flush(kRegister59Bit10, status);
  _map.flush(kBoardRestart, status);
  if (hasRegister59Request() && !_register59AnyApplied) {
    startCountdown(kSettlingCountdown, kInputSettlingMicroseconds, status);
    waitForZero(kSettlingCountdown, {40, 5000, kMicroseconds, kErrorInputSettleTimeout, 7466}, status);
  }
  if (status.isFatal()) return;

  bool hasNewState = false;
  for (tChannel& state : std::span(_channels).first(_channelCount)) {
    if (force || state.appliedState != state.requestedState) hasNewState = true;
    state.appliedState = state.requestedState;
  }
  if (readOrZero(kTakesStatesDirectly, status) != 0) {
    writeChannelStates(status);
  } else {
    if (hasNewState) sendChannelStates(status);
    commit(status, /*force=*/false);
  }
  _register59AnyApplied = hasRegister59Request();
}

}  // namespace nKTVIBR100
