#pragma once

#include <gtest/gtest.h>

#include "core/common.h"

namespace nKTVIBR100 {

// Runs a test with the module loaded, and fails it if platform memory is still allocated after the unload.
class tModuleTest : public testing::Test {
 protected:
  tModuleTest();
  ~tModuleTest() override;

  tStatus2 status;

 private:
  u64 _liveBlocksBefore;
};

// Success without so much as a warning.
testing::AssertionResult isClean(const tStatus2& status);

// These two clear the status, ready for the next step.
testing::AssertionResult takeCode(tStatus2& status, i32 code);
testing::AssertionResult takeCode(tStatus2& status, i32 code, const tOrigin& origin, i32 line);

}  // namespace nKTVIBR100
