#pragma once

#include "host/tTask.h"
#include "platform/dma/dmaSettings.h"
#include "settings/tAIControllerPrimitiveSettings.h"
#include "settings/tAIEventGeneratorPrimitiveSettings.h"

namespace nHost {

struct tAcquisitionRequest {
  std::vector<u32> channels;  // ascending
  f64 rate;                   // scans a second
  u32 scanCount;
};

// A finite acquisition. This half is the same on every board: the timing, and the samples' way into memory.
class tAcquisition : public tTask {
 public:
  // Waits for the end of a started acquisition. The channels come interleaved.
  std::vector<i32> read(tStatus2& status);
  // One whole run of a reserved task, from commit to uncommit.
  std::vector<i32> acquire(tStatus2& status);

  tAIControllerPrimitiveSettings controller;
  tAIEventGeneratorPrimitiveSettings events;
  nKTJOX100::tDMATapPrimitiveSettings tap;
  nKTJOX100::tDMATransferCoordinatorPrimitiveSettings coordinator;
  nKTFEN100::tBufferInputStreamUserModeSettings stream;
  nKTFEN100::tBufferInputStreamKernelModeSettings kernelStream;

 protected:
  tAcquisition(const tGUID& device, tAcquisitionRequest request, tStatus2& status)
      : tTask(device, status), _request(std::move(request)) {}

  // After the family's own primitives, so that the clock is right before the timing is programmed.
  void addDataPath(tStatus2& status);
  // 1 for each requested channel, 0 for the others.
  tChannelList listEnables(u32 channelCount) const;

  const tAcquisitionRequest _request;
};

}  // namespace nHost
