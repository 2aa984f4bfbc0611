/*
 * Tests the driver client of both device families, running each test once per family. A device
 * that records control codes is used where those matter, and a simulated board is installed where
 * a calibration has to work. The client is created by class name and attached to a device, which
 * makes it ask for the product ID; after that it passes operations on and hands out one
 * calibration manager, which it keeps until released.
 */
#include "calibration/larx/tCalibrationManagerLarx.h"
#include "calibration/qenx/tCalibrationManagerQenx.h"
#include "calibration/ziderav.h"
#include "drivers/tDriverClient.h"
#include "tests/support/tDeviceTest.h"

namespace nKTVIBR100 {
namespace {

using nKTCAL100::iCalibrationManagerBroker;
using nKTWUL100::iControlParameterBlock;
using nKTWUL100::iDriverClientCompatibilityAdapter;
using nKTWUL120::iDriverClient;
using nKTYORPCServer100::iNetworkVersion;
using tCodes = std::vector<u32>;

// A device whose driver notes the control codes that it gets, and refuses one of them.
struct tListeningDevice final : nKTWUL120::iDeviceObject, nKTWUL100::iDriver {
  void attach(const tGUID& /*device*/, i32 /*deviceNumber*/, tStatus2& /*status*/) override {}
  // A refused code is recorded too, as it is noted before the error is set. Code 12 is answered
  // with the product ID, which attach needs.
  void control(u32 code, iControlParameterBlock* /*in*/, iControlParameterBlock* out, tStatus2& status) override {
    codes.push_back(code);
    if (code == 12) out->writeU32(productID, status);
    if (code == refusedCode) status.setCode(kErrorDeviceBusy);
  }
  std::unique_ptr<nKTWUL120::iDriverProxy> createDriverProxy(tStatus2& status) const override {
    return nKTWUL120::tDriverProxy(guid).clone(status);
  }
  tGUID getGUID() const override { return guid; }

  tGUID guid{oskGenerateGUID(nullptr)};
  // Declared after guid, which its initializer reads.
  nKTWUL100::tDriverRegistration registration{guid, *this};
  u32 productID = 0;
  u32 refusedCode = 0;
  tCodes codes;
};

class tDriverClientTest : public tDeviceTest, public testing::WithParamInterface<nSim::tModel> {
 protected:
  tDriverClientTest() { listener.productID = GetParam().productID; }

  bool isLarx() const { return GetParam().family == nSim::tFamily::kLarx; }
  tCodes takeCodes() { return std::exchange(listener.codes, {}); }
  template <class Interface>
  Interface* offered() {
    return objectCast<Interface>(client->getInterface(Interface::staticGetClass(status.code()), status));
  }

  tListeningDevice listener;
  // Declared after listener and so destroyed before it, while the device that it may be attached
  // to still exists.
  const std::unique_ptr<tDriverClient> client = nKTKLM100::createByName<tDriverClient>(
      isLarx() ? "nKTVIBR100::tDriverClientLarx" : "nKTVIBR100::tDriverClientQenA", status.code());
};

INSTANTIATE_TEST_SUITE_P(BothFamilies, tDriverClientTest, testing::Values(nSim::kPXIQenA, nSim::kPXILarB));

TEST_P(tDriverClientTest, SendsEachOperationToTheDriver) {
  client->attach(listener, status);
  client->selfTest(status);
  client->reset(status);
  client->goOffline(status);
  client->goOnline(status);
  EXPECT_TRUE(isClean(status));
  // The 12 comes from attach, the rest from the four operations in their order.
  EXPECT_EQ(takeCodes(), (tCodes{12, 8, 5, 7, 6}));

  listener.refusedCode = 8;
  client->selfTest(status);
  client->reset(status);
  EXPECT_TRUE(takeCode(status, -200324));
  // The reset sent nothing, because status already held the error of the self-test.
  EXPECT_EQ(takeCodes(), tCodes{8});
}

TEST_P(tDriverClientTest, NeedsToBeAttachedToAKnownProduct) {
  const auto expectUnattached = [&] {
    for (const auto operation :
         {&tDriverClient::selfTest, &tDriverClient::reset, &tDriverClient::goOffline, &tDriverClient::goOnline}) {
      (*client.*operation)(status);
      EXPECT_TRUE(takeCode(status, -223001));
    }
    EXPECT_EQ(client->acquireCalibrationManager(status), nullptr);
    EXPECT_TRUE(takeCode(status, -223001));
  };
  expectUnattached();

  listener.productID = 0x1234;
  // An attach that fails must leave the client as if it had never been attached.
  client->attach(listener, status);
  EXPECT_TRUE(takeCode(status, -223028));
  expectUnattached();
}

TEST_P(tDriverClientTest, OffersThreeInterfacesAndItsVersion) {
  EXPECT_EQ(offered<iDriverClientCompatibilityAdapter>(), client.get());
  EXPECT_EQ(offered<iCalibrationManagerBroker>(), client.get());
  EXPECT_EQ(offered<iDriverClient>(), nullptr);
  const iNetworkVersion* version = offered<iNetworkVersion>();
  ASSERT_NE(version, nullptr);

  for (const auto ask : {&iNetworkVersion::getCurrentVersion, &iNetworkVersion::getOldestCompatibleVersion}) {
    u32 out = 0;
    EXPECT_EQ((version->*ask)(&out), 0x0130C000U);
    EXPECT_EQ(out, 0x0130C000U);
  }
  std::string name = "earlier";
  // The name is written into the caller's string, replacing what it held, and that same string is
  // returned.
  EXPECT_EQ(&version->getDriverName(name), &name);
  EXPECT_EQ(name, "KT-ACQ");

  status.setCode(kErrorUnexpected);
  EXPECT_EQ(offered<iNetworkVersion>(), nullptr);
}

TEST_P(tDriverClientTest, KeepsTheFamilysManagerUntilItIsReleased) {
  client->attach(install(plugIn(GetParam())), status);
  auto* manager = client->acquireCalibrationManager(status);
  EXPECT_EQ(objectCast<tCalibrationManagerLarx>(manager) != nullptr, isLarx());
  EXPECT_EQ(objectCast<tCalibrationManagerQenx>(manager) != nullptr, !isLarx());
  nKTCAL100::tCalibrationHandle handle = 1;
  manager->initializeExternalCalibration(u"ZV", handle, status);

  // A second status carries the error, so status itself stays clean to show that the release did
  // nothing and the same manager is still held.
  tStatus2 failed(kErrorUnexpected);
  client->releaseCalibrationManager(failed);
  EXPECT_EQ(client->acquireCalibrationManager(failed), nullptr);
  EXPECT_EQ(client->acquireCalibrationManager(status), manager);
  // With the manager still out and its calibration open, going offline fails.
  client->goOffline(status);
  EXPECT_TRUE(status.isFatal());

  client->releaseCalibrationManager(status.clear());
  client->goOffline(status);
  client->goOnline(status);
  // handle belongs to the calibration that ended with the release, so closing it is now an error.
  client->acquireCalibrationManager(status)->closeExternalCalibration(nKTCAL100::kEndCalCommit, handle, status);
  EXPECT_TRUE(takeCode(status, -223000));
}

// The caller still holds the manager, which goes on serving the device that it was made for.
TEST_P(tDriverClientTest, ASecondAttachKeepsTheManagerHandedOut) {
  client->attach(install(plugIn(GetParam())), status);
  auto* manager = client->acquireCalibrationManager(status);
  nKTCAL100::tCalibrationHandle handle = 1;
  manager->initializeExternalCalibration(u"ZV", handle, status);
  ASSERT_TRUE(isClean(status));

  client->attach(listener, status);
  EXPECT_EQ(client->acquireCalibrationManager(status), manager);
  // The commit goes to the simulated device: the listener saw nothing but the 12 of the second
  // attach.
  client->acquireCalibrationManager(status)->closeExternalCalibration(nKTCAL100::kEndCalCommit, handle, status);
  EXPECT_TRUE(isClean(status));
  EXPECT_EQ(takeCodes(), tCodes{12});
}

TEST_P(tDriverClientTest, ItsManagerEndsOnlyACalibrationBracketThatBegan) {
  client->attach(listener, status);
  auto* manager = client->acquireCalibrationManager(status);
  // Drops the codes sent so far, so that what follows comes from the adjustment.
  takeCodes();
  OrvelVIBCalAdjustAI(manager, 5, &status);
  EXPECT_TRUE(takeCode(status, -223000));
  EXPECT_EQ(takeCodes(), (tCodes{9, 10}));

  listener.refusedCode = 9;
  OrvelVIBCalAdjustAI(manager, 5, &status);
  EXPECT_TRUE(takeCode(status, -200324));
  client->releaseCalibrationManager(status);
  // Covers the adjustment and the release. 10 ends a bracket that 9 began; with 9 refused it is
  // sent for neither family, while 13 is sent for the family other than Larx.
  EXPECT_EQ(takeCodes(), isLarx() ? tCodes{9} : (tCodes{9, 13}));
}

}  // namespace
}  // namespace nKTVIBR100
