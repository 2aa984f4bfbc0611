#include <atomic>
#include <functional>
#include <future>
#include <thread>

#include "platform/framework/iRuntime.h"
#include "platform/framework/tResourcePool.h"
#include "tests/support/tModuleTest.h"

namespace nKTVIBR100 {
namespace {

using namespace nKTWUL100;
using namespace nKTWUL110;

constexpr tGUID kDevice{tRawGUID{1}};
constexpr tGUID kOtherDevice{tRawGUID{2}};
constexpr const char* kJournalled = "tests::tJournallingSupervisor";
constexpr i32 kErrorOfTheStep = -7;

// The steps that this thread's supervisors took, as in "link:a link:b ", and the one that is to fail.
thread_local std::string journal;
thread_local std::string failingStep;
std::function<void()> duringStart;
std::atomic<u32> lastNotification;

tGeneralIdentifier resource(const std::string& name, const tGUID& device = kDevice) { return {device, name, 0}; }

class tNamedSettings final : public tBrokerClass<tNamedSettings, tPrimitiveSettings> {
 public:
  iCloneable* clone(i32& status) const override { return make<tNamedSettings>(&status, *this).release(); }
  std::string getSupervisorClassName(tStatus2&) const override { return kJournalled; }

  tGeneralIdentifier identifier;
};

class tJournallingSupervisor final : public tBrokerClass<tJournallingSupervisor, iPrimitiveSupervisor> {
 public:
  static constexpr const char* kClassName = kJournalled;

  void initialize(const iPrimitiveSettings& settings, iRuntimeFacade* facade, tStatus2& status) override {
    _facade = facade;
    updateSettings(settings, status);
  }
  void updateSettings(const iPrimitiveSettings& settings, tStatus2&) override {
    _identifier = objectCast<tNamedSettings>(&settings)->identifier;
  }
  void link(iPeerLookup& peers, tStatus2& status) override {
    firstPeer = peers.findPeer(0);
    step("link", status);
  }
  void reserve(tStatus2& status) override {
    if (step("reserve", status)) tResourcePool::instance(status)->reserveResource(_identifier, _facade, status);
  }
  void bind(tStatus2& status) override { step("bind", status); }
  void unbind(tStatus2& status) override { step("unbind", status); }
  void unreserve(tStatus2& status) override {
    if (step("unreserve", status)) tResourcePool::instance(status)->releaseResource(_identifier, _facade, status);
  }
  void unlink(tStatus2& status) override { step("unlink", status); }
  void control(u32 code, iControlParameterBlock*, iControlParameterBlock*, tStatus2& status) override {
    step("control" + std::to_string(code), status);
    if (code == kControlStart && duringStart) duringStart();
  }
  void notify(u32 value) override {
    lastNotification = value;
    lastNotification.notify_all();
  }
  void cleanup(tStatus2& status) override { step("cleanup", status); }

  iPrimitiveSupervisor* firstPeer = nullptr;

 private:
  bool step(const std::string& name, tStatus2& status) {
    if (status.isFatal()) return false;
    const std::string entry = name + ":" + _identifier.name;
    journal += entry + " ";
    if (entry == failingStep) status.setCode(kErrorOfTheStep);
    return status.isNotFatal();
  }

  tGeneralIdentifier _identifier;
  iRuntimeFacade* _facade = nullptr;
};

const nKTKLM100::tRegistration<tJournallingSupervisor> registration;

class tCountingLeaf final : public tBrokerClass<tCountingLeaf, iLeafResourcePool> {
 public:
  bool reserve(const tResourceIdentifier& identifier, tStatus2& status) override {
    const bool isGranted = isShared || _exclusive.reserve(identifier, status);
    holders += isGranted;
    return isGranted;
  }
  void release(const tResourceIdentifier& identifier, tStatus2& status) override {
    _exclusive.release(identifier, status);
    --holders;
  }
  bool isHeldExclusively() const override { return _exclusive.isHeld(); }

  bool isShared = false;
  int holders = 0;

 private:
  tExclusiveReservationStrategy _exclusive;
};

tNamedSettings settingsFor(u32 id, const tGeneralIdentifier& identifier, tStatus2& status) {
  tNamedSettings settings;
  settings.setRuntimePrimitiveID(id, status);
  settings.identifier = identifier;
  return settings;
}

// One primitive for each letter, which also names its resource.
std::unique_ptr<iRuntime> reservedRuntime(const std::string& letters, tStatus2& status, const tGUID& device = kDevice) {
  auto runtime = tRuntimeFactory::createRuntime("", status);
  auto changes = tRuntimeSpecificationChangeListFactory::createChangeList(status);
  if (status.isFatal()) return nullptr;
  for (const char letter : letters) {
    changes->addPrimitive(settingsFor(runtime->newPrimitiveID(status), resource({letter}, device), status), kJournalled,
                          kKernelEnvironment, status);
  }
  runtime->applyChangeList(*changes, status);
  runtime->link(status);
  runtime->reserve(status);
  return runtime;
}

// The device has the exclusive resources a and b, and the shared s.
class Runtime : public tModuleTest {
 protected:
  Runtime() {
    s.isShared = true;
    pool.addResource(resource("a"), &a, status);
    pool.addResource(resource("b"), &b, status);
    pool.addResource(resource("s"), &s, status);
    journal.clear();
    failingStep.clear();
    duringStart = nullptr;
  }
  ~Runtime() override {
    EXPECT_EQ(a.holders + b.holders + s.holders, 0);
    removeResources();
    EXPECT_TRUE(pool.isEmpty());
  }

  void removeResources() {
    for (const char* name : {"a", "b", "s"}) pool.removeResource(resource(name), status);
  }
  static std::string takeJournal() { return std::exchange(journal, {}); }

  tResourcePool& pool = *tResourcePool::instance(status);
  tCountingLeaf a, b, s;
};

TEST_F(Runtime, AllPrimitivesTakeEachStepBeforeAnyTakesTheNext) {
  auto runtime = reservedRuntime("ab", status);
  runtime->control({1, kControlCommit}, nullptr, nullptr, status);
  EXPECT_EQ(takeJournal(), "link:a link:b reserve:a reserve:b bind:a bind:b control1:b ");
  EXPECT_EQ(runtime->getState(status), kRuntimeReserved);
  EXPECT_EQ(objectCast<tJournallingSupervisor>(runtime->getPrimitive(1, status))->firstPeer,
            runtime->getPrimitive(0, status));
  EXPECT_TRUE(isClean(status));

  failingStep = "cleanup:a";
  tRuntimeFactory::destroyRuntime(runtime, status);
  EXPECT_TRUE(takeCode(status, kErrorOfTheStep));
  EXPECT_EQ(takeJournal(), "cleanup:a cleanup:b unbind:b unbind:a unreserve:b unreserve:a unlink:b unlink:a ");
}

TEST_F(Runtime, AFailedStepIsUndone) {
  const struct {
    const char* failing;
    const char* undoing;
    tRuntimeState state;
  } kCases[] = {{"link:b", "link:b unlink:a ", kRuntimeUnlinked},
                {"reserve:b", "reserve:b unreserve:a ", kRuntimeLinked},
                {"bind:b", "bind:b unbind:b unbind:a unreserve:s unreserve:b unreserve:a ", kRuntimeLinked}};
  for (const auto& [failing, undoing, state] : kCases) {
    failingStep = failing;
    journal.clear();
    const auto runtime = reservedRuntime("abs", status);
    EXPECT_TRUE(takeCode(status, kErrorOfTheStep));
    EXPECT_EQ(journal.substr(journal.find(failing)), undoing);
    EXPECT_EQ(runtime->getState(status), state);
    runtime->control({0, kControlCommit}, nullptr, nullptr, status);
    EXPECT_TRUE(takeCode(status, kErrorNotAllowedNow));
  }
}

TEST_F(Runtime, OnlyASharedResourceHasSeveralHoldersAndOnlyAHolderReleases) {
  const auto first = reservedRuntime("as", status);
  const auto second = reservedRuntime("bs", status);
  EXPECT_TRUE(isClean(status));
  const auto third = reservedRuntime("sa", status);
  EXPECT_TRUE(takeCode(status, kErrorResourceReserved));
  pool.releaseResource(resource("a"), nullptr, status);
  pool.releaseResource(resource("s"), nullptr, status);
  EXPECT_TRUE(a.isHeldExclusively());
  EXPECT_EQ(s.holders, 2);

  first->unreserve(status);
  third->reserve(status);
  EXPECT_TRUE(isClean(status));
}

TEST_F(Runtime, RemovingAResourceEvictsEveryHolderCompletely) {
  const auto first = reservedRuntime("as", status);
  const auto second = reservedRuntime("s", status);
  const auto bystander = reservedRuntime("b", status);
  takeJournal();
  pool.removeResource(resource("s"), status);
  EXPECT_EQ(takeJournal(),
            "cleanup:s unbind:s unreserve:s cleanup:a cleanup:s unbind:s unbind:a unreserve:s unreserve:a ");
  EXPECT_EQ(bystander->getState(status), kRuntimeReserved);
  EXPECT_EQ(first->getState(status), kRuntimeEvicted);

  pool.addResource(resource("s"), &s, status);
  first->control({0, kControlStop}, nullptr, nullptr, status);
  EXPECT_TRUE(takeCode(status, kErrorResourceGone));
  first->notify(0, 1, status);
  EXPECT_TRUE(takeCode(status, kErrorResourceGone));
  first->reserve(status);
  EXPECT_TRUE(takeCode(status, kErrorResourceGone));
  first->unreserve(status);
  first->unlink(status);
  EXPECT_TRUE(isClean(status));
  EXPECT_EQ(takeJournal(), "unlink:s unlink:a ");
}

TEST_F(Runtime, TheWholeDeviceAndItsResourcesShutEachOtherOut) {
  const tGUIDIdentifier whole{kDevice};
  const auto runtime = reservedRuntime("s", status);
  pool.reserveResource(whole, nullptr, status);
  EXPECT_TRUE(takeCode(status, kErrorResourceReserved));

  runtime->unreserve(status);
  pool.reserveResource(whole, nullptr, status);
  EXPECT_TRUE(isClean(status));
  runtime->reserve(status);
  pool.releaseResource(whole, nullptr, status);
  EXPECT_TRUE(takeCode(status, kErrorResourceReserved));

  // Going offline: the first reservation lapses with the last resource, and a leaf takes over.
  pool.reserveResource(whole, nullptr, status);
  removeResources();
  EXPECT_TRUE(pool.isEmpty());
  tCountingLeaf offline;
  pool.addResource(whole, &offline, status);
  EXPECT_EQ(pool.reserveResource(whole, nullptr, status), &offline);
  runtime->reserve(status);
  EXPECT_TRUE(takeCode(status, kErrorResourceReserved));

  pool.removeResource(whole, status);
  runtime->reserve(status);
  EXPECT_TRUE(takeCode(status, kErrorResourceGone));
  pool.addResource(resource("s"), &s, status);
  runtime->reserve(status);
  EXPECT_TRUE(isClean(status));
}

TEST_F(Runtime, AnUpdateCarriesTheSettingsAsTheyWereRecordedAndCannotStrandAReservation) {
  const auto runtime = reservedRuntime("a", status);
  const auto changes = tRuntimeSpecificationChangeListFactory::createChangeList(status);
  auto settings = settingsFor(0, resource("b"), status);
  changes->updatePrimitive(settings, kKernelEnvironment, false, status);
  settings.identifier = resource("s");
  runtime->applyChangeList(*changes, status);
  takeJournal();
  runtime->unreserve(status);
  EXPECT_EQ(takeJournal(), "cleanup:b unbind:b unreserve:b ");
  EXPECT_EQ(a.holders, 0);
  EXPECT_TRUE(isClean(status));
}

TEST_F(Runtime, AChangeThatMakesNoSenseIsRefused) {
  const auto runtime = reservedRuntime("a", status);
  const auto changes = tRuntimeSpecificationChangeListFactory::createChangeList(status);
  const auto add = [&](u32 id, const char* className) {
    changes->clear(status);
    changes->addPrimitive(settingsFor(id, resource("b"), status), className, kUserEnvironment, status);
    runtime->applyChangeList(*changes, status);
  };
  changes->updatePrimitive(settingsFor(1, resource("b"), status), kUserEnvironment, true, status);
  runtime->applyChangeList(*changes, status);
  EXPECT_TRUE(takeCode(status, kErrorBadArgument));
  add(1, kJournalled);
  EXPECT_TRUE(takeCode(status, kErrorNotAllowedNow));
  runtime->unlink(status);
  add(0, kJournalled);
  EXPECT_TRUE(takeCode(status, kErrorBadArgument));
  add(1, "nobody");
  EXPECT_TRUE(takeCode(status, nKTKLM100::kErrorClassNotFound));

  runtime->releasePrimitiveID(0, status);
  EXPECT_EQ(runtime->newPrimitiveID(status), 1u) << "0 is still carried by a primitive";
}

TEST_F(Runtime, EveryAllocationMayFail) {
  u64 failing = 0;
  do {
    status.clear();
    tHeapMonitor::failRequest(++failing);
    reservedRuntime("ab", status);
  } while (status.getCode() == kErrorOutOfMemory);
  EXPECT_TRUE(isClean(status));
  EXPECT_GT(failing, 2u);
}

TEST_F(Runtime, AWaitingRequestHoldsUpAnEvictionButNeitherANotificationNorAnotherDevice) {
  const auto runtime = reservedRuntime("a", status);
  std::promise<void> started;
  lastNotification = 0;
  duringStart = [&] {
    started.set_value();
    lastNotification.wait(0);
    EXPECT_EQ(a.holders, 1);
  };
  tStatus2 startStatus, removalStatus;
  std::thread starter([&] { runtime->control({0, kControlStart}, nullptr, nullptr, startStatus); });
  started.get_future().wait();
  auto removal = std::async(std::launch::async, [&] { pool.removeResource(resource("a"), removalStatus); });

  tCountingLeaf elsewhere;
  pool.addResource(resource("a", kOtherDevice), &elsewhere, status);
  reservedRuntime("a", status, kOtherDevice);
  pool.removeResource(resource("a", kOtherDevice), status);
  EXPECT_EQ(removal.wait_for(std::chrono::milliseconds(20)), std::future_status::timeout);

  runtime->notify(0, 5, status);
  starter.join();
  removal.wait();
  EXPECT_EQ(lastNotification, 5u);
  EXPECT_EQ(runtime->getState(status), kRuntimeEvicted);
  EXPECT_TRUE(isClean(status));
  EXPECT_TRUE(isClean(startStatus));
}

TEST_F(Runtime, RuntimesComeAndGoWhileTheirDeviceIsReset) {
  const auto work = [](const char* letters) {
    for (int round = 0; round < 300; ++round) {
      tStatus2 own;
      reservedRuntime(letters, own)->control({0, kControlCommit}, nullptr, nullptr, own);
      EXPECT_TRUE(own.getCode() == 0 || own.getCode() == kErrorResourceGone) << own.toString();
    }
  };
  const std::jthread first(work, "as"), second(work, "sb");
  for (int round = 0; round < 1000; ++round) {
    pool.removeResource(resource("s"), status);
    EXPECT_EQ(s.holders, 0);
    pool.addResource(resource("s"), &s, status);
  }
}

}  // namespace
}  // namespace nKTVIBR100
