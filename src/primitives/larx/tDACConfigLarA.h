#pragma once

#include "primitives/tConfiguredBy.h"
#include "regmap/tRegMapHelperLarx.h"
#include "settings/tDACConfigLarAPrimitiveSettings.h"

namespace nKTVIBR100 {

// The output converter's mode and oversampling ratio.
class tDACConfigLarA final : public tConfiguredBy<tDACConfigLarAPrimitiveSettings> {
 public:
  explicit tDACConfigLarA(tRegMapHelperLarx& helper) : _helper(helper) {}

  void commit(tStatus2& status);

 private:
  tRegMapHelperLarx& _helper;
};

}  // namespace nKTVIBR100
