#include "primitives/larx/tAIChannelConfigLarx.h"

#include "core/tModuleStatic.h"
#include "primitives/tSupervisorOf.h"

namespace nKTVIBR100 {
namespace {

constexpr u32 kOntoCalibrationSource = 1;
constexpr u32 kFPGARangeCodes[] = {3, 4, 5, 6, 7, 8};

using tAIChannelConfigLarxPrimitiveSupervisor =
    tCommitOnlySupervisor<tAIChannelConfigLarxPrimitiveSettings, tAIChannelConfigLarx>;
tRegistered<tAIChannelConfigLarxPrimitiveSupervisor> registration;

}  // namespace

tAIChannelConfigLarx::tAIChannelConfigLarx(u32 channelCount, tRegMapHelperLarx& helper, tFPGAUpdatorLarx& updater,
                                           tStatus2& status)
    : tChannelConfigLarx(channelCount, helper, updater, {kComponentName, "tAIChannelConfigLarx"}) {
  _helper.pulseRegister5Bit0(status);
}

void tAIChannelConfigLarx::commit(tStatus2& status) {
  const auto& wanted = settings();
  if (!accept(status, wanted.calibrationConnect, wanted.configFieldC, wanted.register59Requests, wanted.channelStates,
              wanted.channelEnables, wanted.rangeCodes, wanted.configFieldE)) {
    return;
  }

  for (u32 channel = 0; channel < _channelCount; ++channel) {
    const u32 connection = wanted.calibrationConnect.get()[channel];
    _helper.setChannelConfigFieldD(connection, channel, status);
    if (connection == kOntoCalibrationSource) {
      _helper.setRegister5Bits6To7And18To19Checked(wanted.calibrationSource.get(), status);
    }
  }
  setEach(&tRegMapHelperLarx::setChannelConfigFieldC, wanted.configFieldC, status);
  for (u32 channel = 0; channel < _channelCount; ++channel) {
    _helper.setChannelModeWithRegister59(wanted.register59Requests.get()[channel], channel, status);
    _helper.setChannelState(wanted.channelStates.get()[channel], channel, status);
  }
  setEach(&tRegMapHelperLarx::setChannelConfigFieldA, wanted.channelEnables, status);
  for (u32 channel = 0; channel < _channelCount; ++channel) {
    const u32 range = wanted.rangeCodes.get()[channel];
    _helper.setChannelConfigFieldB(range, channel, status);
    _updater.loadAIChannelCalibration(channel, toFPGACode(range, kFPGARangeCodes, status), status);
  }
  setEach(&tRegMapHelperLarx::setChannelConfigFieldE, wanted.configFieldE, status);

  _helper.commitWithSettling(status, /*force=*/false);
  _helper.commit(status, /*force=*/false);
}

}  // namespace nKTVIBR100
