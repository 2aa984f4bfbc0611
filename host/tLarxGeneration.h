#pragma once

#include "host/tLarxClock.h"
#include "platform/dma/dmaSettings.h"
#include "platform/streams/streamAccess.h"
#include "settings/tAOChannelConfigLarxPrimitiveSettings.h"
#include "settings/tAOControllerPrimitiveSettings.h"
#include "settings/tAODividerLarxPrimitiveSettings.h"
#include "settings/tAOEventGeneratorPrimitiveSettings.h"
#include "settings/tAOInterpolationFilterLarAPrimitiveSettings.h"
#include "settings/tDACConfigLarAPrimitiveSettings.h"

namespace nHost {

enum tOutputRange : u32 { kOutput100Millivolts = 1, kOutput1Volt = 2, kOutput10Volts = 3 };

struct tGenerationRequest {
  u32 output;
  f64 rate;                   // updates a second
  std::vector<f64> waveform;  // volts
  u32 passCount = 1;          // through the waveform; 0 repeats it until the stop
  tOutputRange range = kOutput10Volts;
};

// A generation on one output of a LarA board. The output holds its last value afterwards.
class tLarxGeneration final : public tTask {
 public:
  tLarxGeneration(const tGUID& device, const nKTVIBCAPS100::tCaps& caps, tGenerationRequest request, tStatus2& status);

  // Hands the waveform to the stream. That comes before a start, and again after each uncommit.
  void write(tStatus2& status);
  // For a finite generation that has been started.
  void waitUntilDone(tStatus2& status);
  // Updates since the start.
  u64 readPosition(tStatus2& status);
  // One whole run of a reserved, finite task, from commit to uncommit.
  void generate(tStatus2& status);

  tDACConfigLarAPrimitiveSettings dac;
  tAOInterpolationFilterLarAPrimitiveSettings interpolation;
  tAOChannelConfigLarxPrimitiveSettings channels;
  tLarxClock clock;
  tAODividerLarxPrimitiveSettings divider;
  tAOEventGeneratorPrimitiveSettings events;
  tAOControllerPrimitiveSettings controller;
  nKTJOX100::tDMATapPrimitiveSettings tap;
  nKTJOX100::tDMATransferCoordinatorPrimitiveSettings coordinator;
  nKTFEN100::tBufferOutputStreamUserModeSettings stream;
  nKTFEN100::tBufferOutputStreamKernelModeSettings kernelStream;

 private:
  void addPrimitives(tStatus2& status);
  nKTFEN100::iBufferOutputStreamWriter* findWriter(tStatus2& status) const;

  const tGenerationRequest _request;
};

}  // namespace nHost
