#pragma once

#include "calibration/tMeasurementRuntime.h"
#include "platform/streams/streamAccess.h"
#include "settings/tAIAOTimingArbitratorLarxPrimitiveSettings.h"
#include "settings/tAOChannelConfigLarxPrimitiveSettings.h"
#include "settings/tAOControllerPrimitiveSettings.h"
#include "settings/tAODividerLarxPrimitiveSettings.h"
#include "settings/tAOEventGeneratorPrimitiveSettings.h"
#include "settings/tDACConfigLarAPrimitiveSettings.h"
#include "settings/tDDSLarxPrimitiveSettings.h"

namespace nKTVIBR100 {

// The calibration's way to put a steady level on one output.
class tAORuntimeManagerLarx final : public tMeasurementRuntime {
 public:
  // The outputs are driven alike in both kinds of calibration.
  tAORuntimeManagerLarx(const std::string& hostName, const tGUID& device, const nKTVIBCAPS100::tCaps* caps,
                        bool externalCalibration, tStatus2& status);

  // Generates a short block of this DAC code and stops; the output then holds it. The range index is a range code of
  // the channel configuration, 0 to 3. A channel or a rate that the board lacks gives kErrorUnexpected and touches
  // nothing.
  void outputLevel(u32 channel, i32 code, f64 rate, u32 rangeIndex, u32 fieldCValue, u32 fieldBValue, tStatus2& status);

  static u32 selectInterpolationFactor(f64 rate);

 private:
  static constexpr u32 kDefaultRangeCode = 3;

  struct tOutput {
    u32 channel = 0;
    f64 rate = 204800;
    u32 rangeCode = kDefaultRangeCode;
    u32 fieldC = 1;
    u32 fieldB = 0;
  };

  void buildRuntimeSpecification(tStatus2& status) override;
  void specifyChannels(u32 stopRangeCode, u32 stopFieldB);
  void computeAOTiming(tStatus2& status);
  void configure(tStatus2& status);
  void writeAndStart(nKTFEN100::iBufferOutputStreamWriter& writer, i32 code, tStatus2& status);
  void stop(tStatus2& status);

  tAOEventGeneratorPrimitiveSettings _eventGenerator;
  tAOControllerPrimitiveSettings _controller;
  tDACConfigLarAPrimitiveSettings _dac;
  tDDSLarxPrimitiveSettings _dds;
  tAIAOTimingArbitratorLarxPrimitiveSettings _arbitrator;
  tAODividerLarxPrimitiveSettings _divider;
  tAOChannelConfigLarxPrimitiveSettings _channels;
  nKTFEN100::tBufferOutputStreamUserModeSettings _userStream;
  nKTFEN100::tBufferOutputStreamKernelModeSettings _kernelStream;
  tOutput _output;
};

}  // namespace nKTVIBR100
