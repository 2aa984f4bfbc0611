#pragma once

#include "regmap/tRegMapHelperQenA.h"

namespace nKTVIBR100 {

// Tells which inputs have been overloaded since the last clear.
class tOverloadQenA final : public tHeapObject {
 public:
  explicit tOverloadQenA(tRegMapHelperQenA& helper) : _helper(helper) {}

  // One bit for each channel.
  u32 readMask(tStatus2& status);
  void clear(tStatus2& status) { _helper.writeOverloadRegister(0, status); }

 private:
  tRegMapHelperQenA& _helper;
};

}  // namespace nKTVIBR100
