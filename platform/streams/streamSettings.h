#pragma once

#include "platform/streams/tClonedSettings.h"

// A stream is two primitives: the kernel-mode half owns the buffer, and the user-mode half shapes it and hands out the
// reader or writer. Sizes and counts are in scans, a scan being one sample of every channel.
//
// Settings marked "carried" steer a target with separate address spaces or a real DMA engine. Here they have no effect.

namespace nKTFEN100 {

constexpr u32 kBytesPerSample = 4;

enum tBufferSharing : u32 { kBufferPrivate = 1, kBufferSharedByName = 2 };

// What the user-mode halves of both directions have. A plain task sets kernelStreamID and one of the two lengths.
struct tUserModeStreamSettings {
  tSetting<u32> kernelStreamID{kNoPrimitiveID};
  tSetting<u32> bufferSize;                       // 0: as long as totalScans
  tSetting<u64> totalScans;                       // 0: continuous
  tSetting<u32> channelCount{1};                  // interleaved
  tSetting<u32> bytesPerSample{kBytesPerSample};  // no other size is supported

  // Carried.
  tSetting<std::string> name;
  tSetting<u32> sharing{kBufferSharedByName};
};

struct tKernelModeStreamSettings {
  // Carried.
  tSetting<u32> sharing{kBufferSharedByName};
  tSetting<std::string> name;
};

class PLATFORM_API tBufferInputStreamUserModeSettings final
    : public tClonedSettings<tBufferInputStreamUserModeSettings>,
      public tUserModeStreamSettings {
 public:
  static constexpr const char* kSupervisorClassName = "nKTFEN100::tBufferInputStreamUserModeSupervisor";

  // Carried.
  tSetting<u32> overwritesUnread;
  tSetting<u32> pretriggerScans;
  tSetting<u32> waitMode;
  tSetting<u32> sleepTime;
  tSetting<u32> readsAllAvailable;
};

class PLATFORM_API tBufferInputStreamKernelModeSettings final
    : public tClonedSettings<tBufferInputStreamKernelModeSettings>,
      public tKernelModeStreamSettings {
 public:
  static constexpr const char* kSupervisorClassName = "nKTFEN100::tBufferInputStreamKernelModeSupervisor";
};

class PLATFORM_API tBufferOutputStreamUserModeSettings final
    : public tClonedSettings<tBufferOutputStreamUserModeSettings>,
      public tUserModeStreamSettings {
 public:
  static constexpr const char* kSupervisorClassName = "nKTFEN100::tBufferOutputStreamUserModeSupervisor";

  // Nonzero: what was written before the start repeats. Zero: each scan goes out once, and the writer must keep up.
  tSetting<u32> regenerates{1};

  // Carried. The last two say whom to ask how far the generation has come, and with which control code.
  tSetting<u32> waitMode;
  tSetting<u32> positionPrimitiveID{kNoPrimitiveID};
  tSetting<u32> positionCommand;
};

class PLATFORM_API tBufferOutputStreamKernelModeSettings final
    : public tClonedSettings<tBufferOutputStreamKernelModeSettings>,
      public tKernelModeStreamSettings {
 public:
  static constexpr const char* kSupervisorClassName = "nKTFEN100::tBufferOutputStreamKernelModeSupervisor";
};

// For both ends of a relay. The dispatcher sits beside a user-mode stream and serves it; the proxy, given the same
// connection text and host name, stands in for that stream. The supervisor class decides which end this is.
class PLATFORM_API tNetworkProxyPrimitiveSettings final : public tClonedSettings<tNetworkProxyPrimitiveSettings> {
 public:
  static constexpr const char* kSupervisorClassName = "nKTFEN100::tBufferInputStreamNetworkProxyPrimitiveSupervisor";

  static constexpr const char* getBufferInputStreamNetworkProxyPrimitiveSupervisorClassName() {
    return kSupervisorClassName;
  }
  static constexpr const char* getBufferInputStreamNetworkDispatcherPrimitiveSupervisorClassName() {
    return "nKTFEN100::tBufferInputStreamNetworkDispatcherPrimitiveSupervisor";
  }
  static constexpr const char* getBufferOutputStreamNetworkProxyPrimitiveSupervisorClassName() {
    return "nKTFEN100::tBufferOutputStreamNetworkProxyPrimitiveSupervisor";
  }
  static constexpr const char* getBufferOutputStreamNetworkDispatcherPrimitiveSupervisorClassName() {
    return "nKTFEN100::tBufferOutputStreamNetworkDispatcherPrimitiveSupervisor";
  }

  tSetting<std::string> connectionText;
  tSetting<std::string> hostName;
  tSetting<u32> bytesPerSample{kBytesPerSample};  // carried
  tSetting<u32> servedStreamID{kNoPrimitiveID};   // the dispatcher's user-mode stream
};

}  // namespace nKTFEN100
