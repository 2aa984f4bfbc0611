#pragma once

#include "primitives/tConfiguredBy.h"
#include "regmap/tRegMapHelperLarx.h"
#include "settings/tAOInterpolationFilterLarAPrimitiveSettings.h"

namespace nKTVIBR100 {

// The filter with which the FPGA fills in between the samples of a slow output.
class tAOInterpolationFilterLarA final : public tConfiguredBy<tAOInterpolationFilterLarAPrimitiveSettings> {
 public:
  explicit tAOInterpolationFilterLarA(tRegMapHelperLarx& helper) : _helper(helper) {}

  void commit(tStatus2& status);

 private:
  tRegMapHelperLarx& _helper;
};

}  // namespace nKTVIBR100
