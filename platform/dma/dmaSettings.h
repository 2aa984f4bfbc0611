#pragma once

#include <map>

#include "platform/broker/tGUID.h"
#include "platform/streams/streamSettings.h"

// Settings marked "carried" program a real DMA engine. Here they have no effect: the board moves blocks of its own
// choosing, and the user-mode stream's settings give the lengths.

namespace nKTJOX100 {

using nKTFEN100::kBytesPerSample;
using nKTKLM100::tGUID;
using nKTWUL100::kNoPrimitiveID;
using nKTWUL100::tSetting;
using nKTZEK100::tStatus2;

// The attributes of a DMA channel. Each kind of value has its own numbering.
class PLATFORM_API tDMAConfigParamBlock {
 public:
  enum tNumberAttribute : u32 { kDeviceWordBytes = 0, kMemoryWordBytes = 1 };
  enum tFlagAttribute : u32 { kSwapsBytes = 0 };
  enum tChoiceAttribute : u32 { kTransferWidth = 0x10006 };
  enum tChoice : u32 { kWidthIndex0 = 0x10014, kWidthIndex1, kWidthIndex2, kWidthIndex3 };

  void set(tNumberAttribute attribute, u32 value, tStatus2& status) { store(_numbers, attribute, value, status); }
  void set(tFlagAttribute attribute, bool value, tStatus2& status) { store(_flags, attribute, value, status); }
  void set(tChoiceAttribute attribute, tChoice value, tStatus2& status) { store(_choices, attribute, value, status); }

  void setTransferWidth(u32 widthIndex, tStatus2& status) {
    if (widthIndex > kWidthIndex3 - kWidthIndex0) return status.setCode(kErrorBadArgument);
    set(kTransferWidth, static_cast<tChoice>(kWidthIndex0 + widthIndex), status);
  }

  bool operator==(const tDMAConfigParamBlock&) const = default;

 private:
  using tValues = std::map<u32, u32>;

  static void store(tValues& values, u32 attribute, u32 value, const tStatus2& status) {
    if (status.isNotFatal()) values[attribute] = value;
  }

  tValues _numbers;
  tValues _flags;
  tValues _choices;
};

// The tap is a device's DMA channel: samples flow from its start to its stop.
class PLATFORM_API tDMATapPrimitiveSettings final : public nKTFEN100::tClonedSettings<tDMATapPrimitiveSettings> {
 public:
  static constexpr const char* kSupervisorClassName = "nKTJOX100::tDMATapPrimitiveSupervisor";

  tSetting<tGUID> device;
  tSetting<tDMAConfigParamBlock> configuration;  // carried
};

enum tTransferDirection : u32 { kTransferInput = 0, kTransferOutput = 1 };

// The coordinator joins a tap to a stream, and passes the controller's report on to that stream.
class PLATFORM_API tDMATransferCoordinatorPrimitiveSettings final
    : public nKTFEN100::tClonedSettings<tDMATransferCoordinatorPrimitiveSettings> {
 public:
  static constexpr const char* kSupervisorClassName = "nKTJOX100::tDMATransferCoordinatorPrimitiveSupervisor";

  tSetting<u32> direction{kTransferInput};  // must be the stream's
  tSetting<u32> kernelStreamID{kNoPrimitiveID};
  tSetting<u32> tapID{kNoPrimitiveID};

  // Carried.
  tSetting<u32> preloadScans;
  tSetting<tGUID> device;
  tSetting<u32> channelNumber{0};
  tSetting<u32> chainsDescriptors{1};
  tSetting<u32> locksPages{1};
  tSetting<u32> stopsOnError{1};
  tSetting<u32> priority{0};
  tSetting<u32> drainsAtEnd{1};
  tSetting<u32> bufferSize;
  tSetting<u32> bytesPerSample{kBytesPerSample};
  tSetting<u32> blockSize;
  tSetting<u64> totalScans;
};

}  // namespace nKTJOX100
