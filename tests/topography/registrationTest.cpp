/*
 * Exercises how a device enters and leaves the routing pool, and what the pool then does with its
 * routes. A registrar created by class name puts a node for the device, with its terminal sets and
 * four routables, into a pool that is reached through static calls and so outlasts a test. Connect
 * and disconnect requests go by terminal name through that pool to one of the routables, which
 * here write to a shared log instead of hardware. The fixture's destructor unregisters the device,
 * so the next test finds its identifier free.
 */
#include <gmock/gmock.h>

#include "core/iRoutableRegistrar.h"
#include "platform/os/text.h"
#include "platform/routing/tPoolOfRoutingPools.h"
#include "tests/support/tModuleTest.h"
#include "topography/registration.h"

namespace nKTVIBR100 {
namespace {

using namespace nKTWEG210;
using testing::ElementsAre;
using tPool = tPoolOfRoutingPools;
using tLog = std::vector<std::string>;

// The fixture's four routables write to one log, so a test checks the order of writes across them
// as well as within one. An entry reads "map 28000003=1": name, identifier in eight hexadecimal
// digits, value in decimal.
struct tLoggingRoutable final : iRoutableResource {
  tLoggingRoutable(const char* name, tLog& log) : name(name), log(log) {}
  void setAttribute(u32 identifier, u32 value, tStatus2& /*status*/) override {
    log.push_back(oskSPrintf("%s %08X=%u", name, identifier, value));
  }
  void commit(tStatus2& /*status*/) override { log.push_back(oskSPrintf("%s commit", name)); }

  const char* name;
  tLog& log;
};

struct tFakeDevice final : iDevice {
  // Reports the code in answer through status. A test sets a negative code there to make
  // registration fail while it queries the device.
  u32 getAttribute(u32 attribute, i32* status) override {
    EXPECT_EQ(attribute, 10U);
    storeCode(status, answer);
    return 0;
  }
  iBus* getBus(i32* /*status*/) override { return nullptr; }
  void releaseBus(iBus** /*bus*/, u32 /*flags*/) override {}
  void connectInputDMA(iSampleSink* /*sink*/) override {}
  void connectOutputDMA(iSampleSource* /*source*/) override {}

  i32 answer = 0;
};

constexpr const char* kLarASets[] = {"AI", "TKR/AI", "AO", "TKR/AO", "CTR0", "CTR1", "TRIGBUS", nullptr};
constexpr const char* kLarBSets[] = {"AI", "TKR/AI", "CTR0", "CTR1", "TRIGBUS", nullptr};

class tRegistrationTest : public tModuleTest {
 protected:
  // The body runs before the members are destroyed, so the node leaves the pool while the device
  // and routables it refers to still exist. Clearing status first keeps an error left by the test
  // out of the way.
  ~tRegistrationTest() override { larx->unregisterDevice(guid, status.clear()); }

  std::unique_ptr<iRoutableRegistrar> registrarOf(const std::string& board) {
    const std::string name = "nKTVIBR100::t" + board + "RoutableRegistrarAdaptor";
    return newInstanceAs<iRoutableRegistrar>(nKTKLM100::tClass::forName(name, status.code()), status.code());
  }

  // Hands the node to the caller and frees the identifier for another registration. If there is no
  // node the result is null, and the error stays in the local status, not the fixture's.
  std::unique_ptr<tRoutingDeviceNode> takeNode() {
    tStatus2 own;
    return tPool::removeDevice(guid, own);
  }

  const tGUID guid{tRawGUID{.data1 = 1}};
  tFakeDevice device;
  tLog log;
  // The log is declared above these because they hold a reference to it. Their order in routables
  // is the routable index that the tables use: 0 map, 1 chip, 2 ai, 3 ao.
  tLoggingRoutable map{"map", log}, chip{"chip", log}, ai{"ai", log}, ao{"ao", log};
  const iRoutableRegistrar::tRoutables routables{&map, &chip, &ai, &ao};
  const std::unique_ptr<iRoutableRegistrar> larx = registrarOf("PXILarx");
};

// Unknown names are skipped and case counts, so "ai" adds nothing. Without AO and TKR/AO the Larx
// mask 0x13F loses bits 1 and 5 and becomes 0x11D.
TEST(TerminalSets, NamesBecomeTheBitsOfTheirTopography) {
  const char* const strangers[] = {"ai", "WEGThisIsNotATerminalSet", nullptr};
  const char* const stars[] = {"WEGSTARTRIG", "WEGSTARTRIGMASTER", nullptr};
  EXPECT_EQ(terminalSetMaskPXILarx(kLarASets), 0x13FU);
  EXPECT_EQ(terminalSetMaskPXILarx(kLarBSets), 0x11DU);
  EXPECT_EQ(terminalSetMaskPXILarx(strangers), 0U);
  EXPECT_EQ(terminalSetMaskPCIQenA(kLarASets), 0x9FU);
  EXPECT_EQ(terminalSetMaskPCIQenA(stars), 0U);
  EXPECT_EQ(terminalSetMaskPXIQenA(stars), 0xC0000000U);
}

TEST_F(tRegistrationTest, EachAdaptorRegistersItsOwnTopography) {
  for (const auto& [board, mask] : {std::pair{"PCIQenA", 0x8FU}, {"PXIQenA", 0x8FU}, {"PXILarx", 0x11DU}}) {
    const auto registrar = registrarOf(board);
    ASSERT_TRUE(registrar) << board;
    for (const bool allSets : {true, false}) {
      allSets ? registrar->registerDeviceAllTerminalSets(guid, device, routables, status)
              : registrar->registerDevice(guid, device, routables, kLarBSets, status);
      // The node has to come out in each round, or the next registration would find the identifier
      // taken.
      const auto node = takeNode();
      ASSERT_TRUE(node) << status.toString();
      EXPECT_EQ(node->getTopographyClassName(), oskSPrintf("n%s::tTopography", board));
      EXPECT_EQ(node->getTerminalSetsMask(), allSets ? 0xFFFFFFFF : mask);
      EXPECT_EQ(node->getGeneratorVersion().packed, 0x0100400BU);
      EXPECT_EQ(node->getDIMDevice(), &device);
    }
  }
  EXPECT_THAT(log, ElementsAre());

  nKTKLM100::tClass::forName("nKTVIBR100::iRoutableRegistrar", status.code()).newInstance(status.code());
  EXPECT_TRUE(takeCode(status, -88306));
}

TEST_F(tRegistrationTest, AFailedRegistrationLeavesNothingBehind) {
  const u64 blocks = tHeapMonitor::getLiveBlockCount();
  // A refusal means three things: the code is reported, the count of live heap blocks is back
  // where it began, and the pool holds no node.
  const auto expectRefusal = [&](const iRoutableRegistrar::tRoutables& given, i32 code) {
    larx->registerDeviceAllTerminalSets(guid, device, given, status);
    EXPECT_TRUE(takeCode(status, code));
    EXPECT_EQ(tHeapMonitor::getLiveBlockCount(), blocks) << code;
    EXPECT_FALSE(takeNode()) << code;
  };
  expectRefusal({&map, &chip, &ai}, -223002);
  expectRefusal({&map, &chip, &ai, &ao, &ao}, -223002);
  expectRefusal({&map, &chip, nullptr, &ao}, -223001);
  for (const u64 allocation : {1, 2}) {  // the node, then the topography
    tHeapMonitor::failRequest(allocation);
    expectRefusal(routables, -50352);
  }
  // A status that already holds an error keeps it: -1 comes out as it went in.
  status.setCode(-1);
  expectRefusal(routables, -1);
  // This case comes last because answer stays negative from here on.
  device.answer = -50150;
  expectRefusal(routables, -50150);
}

TEST_F(tRegistrationTest, ASecondRegistrationLeavesTheFirstInPlace) {
  larx->registerDevice(guid, device, routables, kLarBSets, status);
  larx->registerDevice(guid, device, routables, kLarASets, status);
  EXPECT_TRUE(takeCode(status, kErrorDeviceAlreadyAdded));
  EXPECT_EQ(takeNode()->getTerminalSetsMask(), 0x11DU);
}

TEST_F(tRegistrationTest, TablesOfAnotherTopographyAreRefused) {
  registerTopography("nPCIQenA::tTopography", nPXIQenA::tTopography::getTables(), device, guid, {&map, &chip, &ai, &ao},
                     kAllTerminalSets, status);
  EXPECT_TRUE(takeCode(status, kErrorTablesDisagree));
  EXPECT_FALSE(takeNode());
}

TEST_F(tRegistrationTest, AllRoutesAreReservedOnceAtATimeDespiteAReservedTerminal) {
  larx->registerDeviceAllTerminalSets(guid, device, routables, status);
  tPool::reserveTerminal(guid, "PFI0", status);
  larx->reserveAllRoutes(guid, status);
  EXPECT_TRUE(isClean(status));
  larx->reserveAllRoutes(guid, status);
  EXPECT_TRUE(takeCode(status, kErrorRouteReserved));
  tPool::connect(guid, "PFI0", "PFI0Select", 0, status);
  EXPECT_TRUE(takeCode(status, kErrorRouteReserved));

  larx->releaseAllRoutes(guid, status);
  tPool::connect(guid, "PFI0", "PFI0Select", 0, status);
  EXPECT_TRUE(isClean(status));
  tPool::connect(guid, "TKR/Safe_AI_START1_Out", "TKR/PFI0", 0, status);
  EXPECT_TRUE(takeCode(status, kErrorRouteReserved));

  // A device goes offline with its routes reserved, and comes back with them free.
  larx->reserveAllRoutes(guid, status);
  larx->unregisterDevice(guid, status);
  // The second call finds no device and still reports no error. The fixture's destructor relies on
  // this after tests that have already taken the node.
  larx->unregisterDevice(guid, status);
  EXPECT_TRUE(isClean(status));
  larx->reserveAllRoutes(guid, status);
  EXPECT_TRUE(takeCode(status, -50002));
  larx->registerDeviceAllTerminalSets(guid, device, routables, status);
  larx->reserveAllRoutes(guid, status);
  EXPECT_TRUE(isClean(status));
}

// The source decides which multiplexer of a destination is used: PXI_Trig1 is driven by the map
// for SyncPulse and by the chip for ai/SampleClock, whose value 2 is its position among the chip's
// twelve sources. Names may be aliases and ignore case, so "syncpulse" to "TBUS1" undoes the first
// route. Each request that writes something ends in one commit to that routable.
TEST_F(tRegistrationTest, ARouteReachesTheRoutableThatOwnsItsMultiplexer) {
  larx->registerDevice(guid, device, routables, kLarASets, status);
  tPool::connect(guid, "SyncPulse", "PXI_Trig1", 0, status);
  tPool::disconnect(guid, "syncpulse", "TBUS1", status);
  tPool::connect(guid, "ai/SampleClock", "PXI_Trig1", 0, status);
  tPool::connect(guid, "PXI_Trig0", "TKR/AI/AI_START1_Raw", 0, status);
  tPool::connect(guid, "TKR/AO/AO_START1_Raw", "ao/StartTrigger", 1, status);
  tPool::disconnect(guid, "TKR/AO/AO_START1_Raw", "ao/StartTrigger", status);  // an inverter has no "off"
  EXPECT_TRUE(isClean(status));
  EXPECT_EQ(log,
            (tLog{"map 28000003=1", "map 08000003=1", "map commit", "map 28000003=0", "map commit", "chip 1000003C=2",
                  "chip 1000003E=1", "chip commit", "ai 0800000B=11", "ai commit", "ao 3000001E=1", "ao commit"}));
}

TEST_F(tRegistrationTest, ARouteThatTheDeviceLacksProgramsNothing) {
  larx->registerDevice(guid, device, routables, kLarBSets, status);
  const std::tuple<const char*, const char*, u32, i32> rows[] = {
      {"PFI99", "PFI0Select", 0, kErrorNoSuchTerminal},
      {"ao/StartTrigger", "PXI_Trig0", 0, kErrorNoSuchTerminal},  // its set is not enabled
      {"PFI0", "ai/StartTrigger", 0, kErrorNoSuchRoute},          // more than one step
      {"PFI0", "PFI0Select", 1, kErrorNoSuchRoute},
  };
  for (const auto& [source, destination, variant, code] : rows) {
    tPool::connect(guid, source, destination, variant, status);
    EXPECT_TRUE(takeCode(status, code)) << source << " to " << destination;
  }
  EXPECT_THAT(log, ElementsAre());
}

}  // namespace
}  // namespace nKTVIBR100
