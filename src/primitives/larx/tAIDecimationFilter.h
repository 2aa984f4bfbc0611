#pragma once

#include "primitives/tConfiguredBy.h"
#include "regmap/tRegMapHelperLarx.h"
#include "settings/tAIDecimationFilterPrimitiveSettings.h"

namespace nKTVIBR100 {

// The filter that thins out the converters' samples in the FPGA.
class tAIDecimationFilter final : public tConfiguredBy<tAIDecimationFilterPrimitiveSettings> {
 public:
  explicit tAIDecimationFilter(tRegMapHelperLarx& helper) : _helper(helper) {}

  void commit(tStatus2& status) { _helper.setDecimationField(settings().decimation.get(), status); }

 private:
  tRegMapHelperLarx& _helper;
};

}  // namespace nKTVIBR100
