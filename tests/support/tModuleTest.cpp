/*
 * Loads the module around each test and compares the platform's live blocks before and after, and
 * provides the checks that tests make on a status.
 */
#include "tests/support/tModuleTest.h"

#include "core/module.h"
#include "platform/os/packageEventLog.h"
#include "platform/os/tClock.h"

namespace nKTVIBR100 {

tModuleTest::tModuleTest() : _liveBlocksBefore(tHeapMonitor::getLiveBlockCount()) {
  EXPECT_TRUE(dllEntryPoint(nullptr, kProcessAttach, nullptr));
}

tModuleTest::~tModuleTest() {
  // A test may leave a failing request or another clock mode behind; both are reset before the
  // unload, so that they disturb neither it nor the next test.
  tHeapMonitor::failRequest(0);
  tClock::setMode(tClock::tMode::kVirtual);
  dllEntryPoint(nullptr, kProcessDetach, nullptr);
  takePackageEvents();
  EXPECT_EQ(tHeapMonitor::getLiveBlockCount(), _liveBlocksBefore) << "platform memory has leaked";
}

testing::AssertionResult isClean(const tStatus2& status) {
  return testing::AssertionResult(status.getCode() == 0) << "the status holds " << status.toString();
}

testing::AssertionResult takeCode(tStatus2& status, i32 code) {
  const tStatus2 held = std::exchange(status, {});
  return testing::AssertionResult(held.getCode() == code) << "the status holds " << held.toString();
}

testing::AssertionResult takeCode(tStatus2& status, i32 code, const tOrigin& origin, i32 line) {
  const tStatus2 held = std::exchange(status, {});
  tStatus2 expected;
  origin.raise(expected, code, line);
  // Compares the whole text, so the right code raised from another origin or line still fails.
  return testing::AssertionResult(held.toString() == expected.toString()) << "the status holds " << held.toString();
}

}  // namespace nKTVIBR100
