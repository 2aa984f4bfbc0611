#include "platform/config/installation.h"
#include "platform/framework/tInstalledDevice.h"
#include "platform/os/iDeviceTree.h"
#include "platform/os/tClock.h"
#include "tests/support/tModuleTest.h"

namespace nKTVIBR100 {
namespace {

using namespace nKTPEF100;
using namespace nKTWUL100;
using namespace nKTWUL120;
using nKTKLM100::tRegistration;

constexpr u32 kProductID = 0x1234;
constexpr u32 kInitialize = 3, kSelfTest = 8, kFarewell = 13;
constexpr i32 kErrorOfTheDriver = -7;

// What reached the driver, as in "attach 3 gone ", and the request that it is to refuse.
std::string journal;
std::string refused;

void record(const std::string& request, tStatus2& status) {
  journal += request + " ";
  if (request == refused) status.setCode(kErrorOfTheDriver);
}

struct tSilentBoard final : iBoard {
  u32 getProductID() const override { return kProductID; }
  bool hasRegion(u32) const override { return false; }
  u32 read(u32, u32, u32) override { return 0; }
  void write(u32, u32, u32, u32) override {}
  u64 advance() override { return tClock::kNever; }
  bool isInterrupting() override { return false; }
  void connectInputDMA(iSampleSink*) override {}
  void connectOutputDMA(iSampleSource*) override {}
};

struct tFakeDriver final : tBrokerClass<tFakeDriver, iDriver> {
  static constexpr const char* kClassName = "tests::tFakeDriver";
  ~tFakeDriver() override { journal += "gone "; }
  void attach(const tGUID&, i32, tStatus2& status) override { record("attach", status); }
  void control(u32 code, iControlParameterBlock*, iControlParameterBlock*, tStatus2& status) override {
    record(std::to_string(code), status);
  }
};

struct tFakeInitializer final : tBrokerClass<tFakeInitializer, iDriverInitializer> {
  static constexpr const char* kClassName = "tests::tFakeInitializer";
  void initialize(tDriverProxy& proxy, tStatus2& status) override {
    proxy.control(kInitialize, nullptr, nullptr, status);
  }
};

struct tFakeClient final : tBrokerClass<tFakeClient, iDriverClient> {
  static constexpr const char* kClassName = "tests::tFakeClient";
  ~tFakeClient() override {
    tStatus2 dropped;
    if (proxy) proxy->control(kFarewell, nullptr, nullptr, dropped);
  }
  void attach(const iDeviceObject& device, tStatus2& status) override { proxy = device.createDriverProxy(status); }
  void selfTest(tStatus2& status) override { proxy->control(kSelfTest, nullptr, nullptr, status); }
  void reset(tStatus2&) override {}
  tObject* getInterface(const nKTKLM100::tClass&, tStatus2&) override { return nullptr; }

  std::unique_ptr<iDriverProxy> proxy;
};

const tRegistration<tFakeDriver> driverRegistration;
const tRegistration<tFakeInitializer> initializerRegistration;
const tRegistration<tFakeClient> clientRegistration;

class InstalledDevice : public tModuleTest {
 protected:
  InstalledDevice() { journal = refused = ""; }

  tGUID findByName(std::string_view name) {
    tGUID device;
    configuration.getDeviceConfiguration().getDeviceGuidByDeviceIdentifier(nKTBAZ100::tCaseInsensitiveWString(name),
                                                                           device, status);
    return device;
  }

  tSilentBoard board;
  tDeviceSlot slot{board};
  tDeviceDescription description{slot.getDeviceNumber(),
                                 "Dev1",
                                 {tFakeDriver::kClassName, tFakeInitializer::kClassName, tFakeClient::kClassName},
                                 "faraway"};
  tPEWConfiguration& configuration = *tPEWConfiguration::initialize(nullptr, status);
};

TEST_F(InstalledDevice, CanBeFoundAndReachedExactlyAsLongAsItLives) {
  std::optional<tInstalledDevice> device(std::in_place, description, status);
  tDriverProxy proxy(findByName("dEV1"));
  EXPECT_EQ(proxy.getDeviceGUID(), device->getGUID());
  EXPECT_EQ(proxy.clone(status)->getHostName(status), "faraway");
  tDeviceEntry entry;
  u32 value = 0;
  EXPECT_EQ(configuration.getStorage().findDevice(proxy.getDeviceGUID(), entry), kResultOK);
  EXPECT_EQ(entry.getProperty(0x58C00010, value), kResultOK);
  EXPECT_EQ(value, kProductID);
  EXPECT_EQ(entry.getProperty(1, value), kResultNoSuchProperty);
  device->getClient(status)->selfTest(status);
  device->getClient(status)->selfTest(status);
  EXPECT_TRUE(isClean(status));
  EXPECT_EQ(device->getInterface<iDriverClientCompatibilityAdapter>(status), nullptr);
  EXPECT_TRUE(takeCode(status, nKTKLM100::kErrorBadCast));
  findByName("Dev10");
  EXPECT_TRUE(takeCode(status, kErrorDeviceNotConfigured));

  device.reset();
  EXPECT_EQ(journal, "attach 3 8 8 13 gone ");
  proxy.control(kSelfTest, nullptr, nullptr, status);
  EXPECT_TRUE(takeCode(status, kErrorDeviceNotFound));
  EXPECT_EQ(static_cast<u32>(configuration.getStorage().findDevice(proxy.getDeviceGUID(), entry)), 0x80040309);
}

TEST_F(InstalledDevice, AFailedBringUpLeavesNothingBehind) {
  for (const std::string upTo : {"attach", "attach 3"}) {
    journal = "";
    refused = upTo.substr(upTo.rfind(' ') + 1);
    const tInstalledDevice device(description, status);
    EXPECT_TRUE(takeCode(status, kErrorOfTheDriver));
    EXPECT_EQ(journal, upTo + " gone ");
    findByName("Dev1");
    EXPECT_TRUE(takeCode(status, kErrorDeviceNotConfigured));
  }
}

TEST_F(InstalledDevice, ATakenNameIsRefusedAndStaysWithItsOwner) {
  const tInstalledDevice owner(description, status, tInstalledDevice::kAttachOnly);
  description.name = "DEV1";
  const tInstalledDevice latecomer(description, status);
  EXPECT_TRUE(takeCode(status, kErrorBadArgument));
  EXPECT_EQ(findByName("Dev1"), owner.getGUID());
  EXPECT_EQ(journal, "attach ");
}

TEST(Installation, TheDriverDirectoryEndsInASeparatorAndIsCopiedOnlyIfItFits) {
  nKTYOP100::setKTACQDirName("/opt");
  char buffer[] = "untouched";
  i32 code = 0;
  nKTYOP100::copyKTACQDirName(5, buffer, &code);
  EXPECT_EQ(std::exchange(code, 0), kErrorOverflow);
  EXPECT_STREQ(buffer, "untouched");
  nKTYOP100::copyKTACQDirName(6, buffer, &code);
  EXPECT_STREQ(buffer, "/opt/");
  nKTYOP100::setKTACQDirName("");
}

TEST(Installation, ASpinIsNeverShorterThanAsked) {
  const struct {
    u64 duration;
    tTimerTimeUnit unit;
    u64 nanoseconds;
  } kCases[] = {{500, kNanoseconds, 500}, {1, kMilliseconds, 1'000'000}, {1500, kPicoseconds, 2}};
  for (const auto& [duration, unit, nanoseconds] : kCases) {
    const u64 start = tClock::now();
    nKTYOP100::tTimerTimeoutSpinPrecise(duration, unit, nullptr).spinUntilExpired(nullptr);
    EXPECT_EQ(tClock::now() - start, nanoseconds);
  }
}

}  // namespace
}  // namespace nKTVIBR100
