/*
 * Puts simulated boards into service as installed devices and offers the steps that device tests
 * share, such as sending control codes, recording evictions and failing allocations. Devices
 * depend on boards that the base class holds, so they are always the first to go. Errors mostly
 * gather in the fixture's status, which a test has to check or clear between steps.
 */
#include "tests/support/tDeviceTest.h"

#include "platform/framework/iPrimitiveSupervisor.h"
#include "platform/framework/tResourcePool.h"
#include "platform/os/memory.h"

namespace nKTVIBR100 {

std::vector<std::string> tDeviceTest::evictionOrder(const tInstalledDevice& device,
                                                    std::initializer_list<const char*> names,
                                                    const std::function<void()>& takeAway) {
  struct tHolder final : nKTWUL100::iRuntimeFacade {
    tHolder(std::vector<std::string>& evicted, std::string name) : evicted(evicted), name(std::move(name)) {}
    void joinDevice(const tGUID& /*device*/, tStatus2& /*status*/) override {}
    void evict() override { evicted.push_back(name); }
    std::vector<std::string>& evicted;
    std::string name;
  };
  std::vector<std::string> evicted;
  // A list, because the pool is given the address of each holder and a vector would move them as
  // it grows.
  std::list<tHolder> holders;
  for (const char* name : names) {
    holders.emplace_back(evicted, name);
    nKTWUL100::tResourcePool::instance(status)->reserveResource(
        nKTWUL100::tGeneralIdentifier{device.getGUID(), name, 0}, &holders.back(), status);
  }
  EXPECT_TRUE(status.isNotFatal());
  // The holders die on return and nothing here releases their reservations, so takeAway has to end
  // them all.
  takeAway();
  return evicted;
}

tDeviceTest::~tDeviceTest() {
  // Must come before the pool is checked, and before the base class unplugs the boards underneath.
  _devices.clear();
  EXPECT_TRUE(nKTWUL100::tResourcePool::instance(status.clear())->isEmpty());
}

tInstalledDevice& tDeviceTest::install(nSim::tBoard& board, const tInstallOptions& options) {
  const nSim::tFamily family = board.getModel().family;
  if (family == nSim::tFamily::kLarx) {
    driverDirectory();
    if (!options.keepsPower) board.powerCycle();
  }
  return _devices.emplace_back(nKTWUL120::tDeviceDescription{deviceNumberOf(board), options.name,
                                                             nHost::driverClassesOf(family), options.hostName},
                               status, options.bringUp);
}

void tDeviceTest::uninstall(const tInstalledDevice& device) {
  // Matches by address, so a copy of a device would remove nothing.
  _devices.remove_if([&](const tInstalledDevice& each) { return &each == &device; });
}

void tDeviceTest::expectEveryFailedAllocationToBeReported(nSim::tBoard& board) {
  // Fails request 1, then 2, and so on. If the work makes 3 requests, runs 1 to 3 each hit their
  // failure; run 4 counts 3, fewer than 4, so nothing failed and the loop ends.
  for (u64 failing = 1;; ++failing) {
    const u64 firstRequest = tHeapMonitor::getRequestCount();
    tHeapMonitor::failRequest(failing);
    uninstall(install(board));
    // Switched off before the checks, whose own requests must not fail.
    tHeapMonitor::failRequest(0);
    if (tHeapMonitor::getRequestCount() - firstRequest < failing) break;
    EXPECT_TRUE(status.isFatal()) << failing;
    EXPECT_EQ(openHandlesOf(board), 0U) << failing;
    status.clear();
  }
  EXPECT_TRUE(isClean(status));
}

void tDeviceTest::send(const tInstalledDevice& device, u32 code, nKTWUL100::iControlParameterBlock* in,
                       nKTWUL100::iControlParameterBlock* out) {
  nKTWUL120::tDriverProxy(device.getGUID()).control(code, in, out, status);
}

const nKTVIBCAPS100::tCaps& tDeviceTest::capsOf(const nSim::tBoard& board) {
  // Hides the fixture's status, which a static method cannot reach. The board's product must be
  // one that findCaps knows, as the result is dereferenced.
  tStatus2 status;
  return *nKTVIBCAPS100::findCaps(board.getProductID(), status);
}

const nHost::tDriverDirectory& tDeviceTest::driverDirectory() {
  // Made on first use and then kept for the rest of the test.
  return _driverDirectory ? *_driverDirectory : _driverDirectory.emplace();
}

void giveBackController(const nHost::tTask& task,
                        std::initializer_list<const nKTWUL100::tPrimitiveSettings*> controllerAndEvents,
                        bool isOutOfOrder) {
  tStatus2 status;
  // The order of the list is the order in which the hardware is given back.
  for (const nKTWUL100::tPrimitiveSettings* settings : controllerAndEvents) {
    nKTWUL100::iPrimitiveSupervisor& supervisor =
        *task.getRuntime()->getPrimitive(settings->getRuntimePrimitiveID(status), status);
    if (!isOutOfOrder) {
      // A stop where it was started, and an uncommit.
      supervisor.cleanup(status);
      supervisor.unbind(status);
    }
    // Out of order while it runs, but given back all the same.
    supervisor.unreserve(status);
    // Also judges the cleanup and unbind above, since they share this status, and empties it so
    // that the next primitive starts without an error.
    EXPECT_TRUE(takeCode(status, isOutOfOrder ? -223006 : 0));
  }
}

}  // namespace nKTVIBR100
