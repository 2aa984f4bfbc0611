#pragma once

#include "platform/broker/tGUID.h"

namespace nKTWUL100 {

// Drivers and supervisors take no lock of their own, so the framework holds this one around every call into them. There
// is one for each device, and its holder may take it again. It comes before every other lock, and no interrupt takes
// it.
class PLATFORM_API tDeviceLock {
 public:
  explicit tDeviceLock(const nKTKLM100::tGUID& device);
  ~tDeviceLock();
  tDeviceLock(const tDeviceLock&) = delete;
  tDeviceLock& operator=(const tDeviceLock&) = delete;

 private:
  nKTKLM100::tGUID _device;
};

}  // namespace nKTWUL100
