/*
 * Applies the settings of the output channels at commit, start and stop. A commit checks all the
 * lists and writes the enables and field C; a start writes field B, the running range and that
 * range's calibration constants; a stop writes field B and the resting range. Lists are indexed by
 * output number, so accept has to pass them before the loops run.
 */
#include "primitives/larx/tAOChannelConfigLarx.h"

#include "core/tModuleStatic.h"
#include "primitives/tSupervisorOf.h"

namespace nKTVIBR100 {
namespace {

// The first has no calibration constants, so an output can rest on it but not run.
constexpr u32 kFPGARangeCodes[] = {0, 1, 3, 5};

class tAOChannelConfigLarxPrimitiveSupervisor final
    : public tSupervisorOf<tAOChannelConfigLarxPrimitiveSupervisor, tAOChannelConfigLarxPrimitiveSettings,
                           tAOChannelConfigLarx> {
  void onCommit(tStatus2& status) override { hardware().commit(status); }
  void onStart(tStatus2& status) override { hardware().start(status); }
  void onStop(tStatus2& status) override { hardware().stop(status); }
};

tRegistered<tAOChannelConfigLarxPrimitiveSupervisor> registration;

}  // namespace

void tAOChannelConfigLarx::commit(tStatus2& status) {
  const auto& wanted = settings();
  // All of them: better now than when a running output cannot be brought to rest.
  if (!accept(status, wanted.outputEnables, wanted.outputFieldC, wanted.startOutputFieldB, wanted.rangeCodes,
              wanted.stopOutputFieldB, wanted.stopRangeCodes)) {
    return;
  }
  setEach(&tRegMapHelperLarx::setOutputConfigBit0, wanted.outputEnables, status);
  setEach(&tRegMapHelperLarx::setOutputConfigFieldC, wanted.outputFieldC, status);
  _helper.commit(status, /*force=*/false);
}

void tAOChannelConfigLarx::start(tStatus2& status) {
  // A status that is already fatal also ends here, before field B or a range is touched.
  if (!accept(status, settings().startOutputFieldB, settings().rangeCodes)) return;
  setFieldB(settings().startOutputFieldB, /*wait=*/true, status);
  for (u32 output = 0; output < _channelCount; ++output) {
    const u32 range = settings().rangeCodes.get()[output];
    _helper.setOutputConfigFieldA(range, output, status);
    // The range field takes the settings' code as it is, but the calibration needs the translated
    // one: code 2 loads the constants of FPGA code 3. Code 4 is past the table and raises an
    // error.
    _updater.loadAOChannelCalibration(output, toFPGACode(range, kFPGARangeCodes, status), status);
  }
}

void tAOChannelConfigLarx::stop(tStatus2& status) {
  if (!accept(status, settings().stopOutputFieldB, settings().stopRangeCodes)) return;
  setFieldB(settings().stopOutputFieldB, /*wait=*/false, status);
  setEach(&tRegMapHelperLarx::setOutputConfigFieldA, settings().stopRangeCodes, status);
}

void tAOChannelConfigLarx::setFieldB(const tSetting<tChannelList>& values, bool wait, tStatus2& status) {
  for (u32 output = 0; output < _channelCount; ++output) {
    _helper.setOutputConfigFieldB(values.get()[output], output, wait, status);
  }
}

}  // namespace nKTVIBR100
