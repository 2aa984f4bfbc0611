#pragma once

#include "platform/broker/tGUID.h"
#include "platform/streams/tStreamBuffer.h"

// The taps' side of the device registrar. Any ordinary thread may use it.

namespace nKTJOX100 {

// Lets the device's samples flow into or out of the buffer, unless the channel for that direction is taken.
void openChannel(const nKTKLM100::tGUID& device, std::shared_ptr<nKTFEN100::tStreamBuffer> buffer,
                 nKTZEK100::tStatus2& status);
// Does nothing when the buffer has no channel, as after its device was unregistered.
void closeChannel(const nKTFEN100::tStreamBuffer& buffer);

}  // namespace nKTJOX100
