#pragma once

#include "platform/framework/iPrimitiveSupervisor.h"
#include "platform/streams/streamAccess.h"

namespace nKTFEN100 {

// A user-mode stream, or the network proxy that stands in for one. What it hands out is good until it is unlinked;
// before its link it answers null, with kErrorStreamNotConnected.

class PLATFORM_API iBufferInputStreamPrimitiveSupervisor
    : public nKTKLM100::tBrokerClass<iBufferInputStreamPrimitiveSupervisor, nKTWUL100::iPrimitiveSupervisor> {
 public:
  virtual iBufferInputStreamReader* getReader(tStatus2& status) = 0;
};

class PLATFORM_API iBufferOutputStreamPrimitiveSupervisor
    : public nKTKLM100::tBrokerClass<iBufferOutputStreamPrimitiveSupervisor, nKTWUL100::iPrimitiveSupervisor> {
 public:
  virtual iBufferOutputStreamWriter* getWriter(tStatus2& status) = 0;
};

}  // namespace nKTFEN100
