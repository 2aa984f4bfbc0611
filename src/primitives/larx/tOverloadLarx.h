#pragma once

#include "regmap/tRegMapHelperLarx.h"

namespace nKTVIBR100 {

// The two overload flags that the board latches for each input.
class tOverloadLarx final : public tHeapObject {
 public:
  tOverloadLarx(u32 channelCount, tRegMapHelperLarx& helper) : _channelCount(channelCount), _helper(helper) {}

  // Bit 1 of channel c's status is bit c of the mask, and its bit 0 is bit 16 + c.
  u32 readMask(tStatus2& status);
  void clear(tStatus2& status) { _helper.clearOverload(status); }

 private:
  u32 _channelCount;
  tRegMapHelperLarx& _helper;
};

}  // namespace nKTVIBR100
