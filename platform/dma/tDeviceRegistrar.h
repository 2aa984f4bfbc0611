#pragma once

#include "platform/broker/tGUID.h"
#include "platform/diagnostics/tStatus2.h"

class iDevice;

namespace nKTJOX100 {

// Says whose DMA channels, one for each direction, a registration hands out: those of a device in the device tree.
class PLATFORM_API tOSKDMAReservationStrategy : public tHeapObject {
 public:
  tOSKDMAReservationStrategy(u32 deviceNumber, nKTZEK100::tStatus2& status);
  // Ends any registration that still uses it.
  ~tOSKDMAReservationStrategy();
  tOSKDMAReservationStrategy(const tOSKDMAReservationStrategy&) = delete;
  tOSKDMAReservationStrategy& operator=(const tOSKDMAReservationStrategy&) = delete;

  // Null when the construction failed.
  iDevice* getDevice() const { return _device; }

 private:
  iDevice* _device;
};

// The devices that a DMA tap can name. Any ordinary thread may use it.
class PLATFORM_API tDeviceRegistrar {
 public:
  // Borrows the strategy.
  static void registerDevice(const nKTKLM100::tGUID& device, const tOSKDMAReservationStrategy* strategy,
                             nKTZEK100::tStatus2& status);
  // Cuts off the transfers under way; their readers and writers get an error.
  static void unregisterDevice(const nKTKLM100::tGUID& device, nKTZEK100::tStatus2& status);
};

}  // namespace nKTJOX100
