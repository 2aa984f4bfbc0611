/*
 * Loads the module with dlopen and drives it from outside: through its entry point, through
 * classes looked up by name, and through mangled symbols. The fixture opens the image, `symbol`
 * finds functions in it, and `enter` sends the reason codes. The module's classes can be created
 * by name only between a successful process attach and the detach that follows. The event log and
 * the heap count outlive the fixture, so a test that attaches must also detach and take the
 * events, or the next one starts with leftovers.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "core/iSupervisorStateTracker.h"
#include "core/module.h"
#include "core/tShareableCompositeTimerRegistrar.h"
#include "platform/broker/byteStreams.h"
#include "platform/framework/tPrimitiveSettings.h"
#include "platform/os/packageEventLog.h"
#include "platform/streams/streamSettings.h"

namespace nKTVIBR100 {
namespace {

using nKTKLM100::newInstanceAs;
using nKTKLM100::tClass;
using nKTWUL100::iPrimitiveSettings;
using nKTZEK100::tStatus2;
using tEvents = std::vector<u32>;

// GoogleTest builds a new fixture for each test, so each opens the image anew and starts before
// any process attach.
class Loading : public testing::Test {
 protected:
  // The check waits until here because a fatal assertion returns from its function, which a
  // constructor does not allow.
  void SetUp() override { ASSERT_NE(_image, nullptr) << dlerror(); }

  // Blocks are counted while the image is still open, so a test must have sent its process detach
  // by then. The destructor also runs after a failed SetUp, hence the null check before dlclose.
  ~Loading() override {
    EXPECT_EQ(tHeapMonitor::getLiveBlockCount(), 0U);
    if (_image != nullptr) dlclose(_image);
  }

  // Gives null for a name that the image does not export. Nothing checks `Function` against the
  // real signature; the caller must get it right.
  template <class Function>
  Function symbol(const char* name) {
    return reinterpret_cast<Function>(dlsym(_image, name));
  }

  // The decltype takes only the type from the header, so this program needs no link to the entry
  // point itself.
  bool enter(u32 reason) { return symbol<decltype(&dllEntryPoint)>("dllEntryPoint")(_image, reason, nullptr) != 0; }

  // Gives the event numbers in the order logged and empties the log, so each call shows only what
  // came since the last. The version is compared by its beginning alone; what follows may vary.
  static tEvents takeEvents() {
    tEvents events;
    for (const tPackageEvent& entry : takePackageEvents()) {
      EXPECT_EQ(entry.fileName, "ziderav.dll");
      EXPECT_EQ(entry.version.find("1.3.0f0 2004/07/08 13:26:05 ziderav/"), 0U);
      EXPECT_EQ(entry.tag, "ssMain");
      events.push_back(entry.event);
    }
    return events;
  }

  // One status runs through lookup, creation and deletion, so 0 means that all three succeeded.
  static i32 create(const char* name) {
    i32 status = 0;
    tClass::deleteObject(tClass::forName(name, status).newInstance(status), status);
    return status;
  }

  // The identifier is made by name and filled from a stream, since this program is not linked to its constructor.
  i32 findMultiDeviceSyncTimer() {
    tStatus2 status;
    nKTKLM100::tByteStreamWriter writer;
    // The order of GUID, name and number is the order in which `readExternal` takes them back.
    tGUID({0xBA6EA9C1, 0x21FF, 0x11D6, {0x89, 0x29, 0x00, 0xA0, 0xCC, 0x54, 0xBD, 0x5A}})
        .writeExternal(writer, status.code());
    writer.writeString("MultiDeviceSyncTimer", status.code());
    writer.writeI32(0, status.code());

    const auto id = newInstanceAs<nKTKLM100::iExternalizable>(
        tClass::forName("nKTVIBR100::tTimerIdentifier", status.code()), status.code());
    // Without an attached module the class is unknown and there is no object to fill; the code of
    // the lookup is the answer.
    if (!id) return status.getCode();
    nKTKLM100::tByteStreamReader reader(writer.getBytes());
    id->readExternal(reader, status.code());

    // The mangled name spells out namespace, class and parameter types, so a change to any of them
    // must be made in this string too.
    const auto findTimer = symbol<decltype(&tShareableCompositeTimerRegistrar::findTimer)>(
        "_ZN10nKTVIBR10033tShareableCompositeTimerRegistrar9findTimerERKNS_16tTimerIdentifierERN9nKTZEK1008tStatus2E");
    if (iCompositeTimerTimeout* timer = findTimer(*objectCast<tTimerIdentifier>(id.get()), status)) {
      EXPECT_TRUE(timer->areAllExpired(status));
    }
    return status.getCode();
  }

 private:
  // RTLD_NOW resolves every undefined function at once, so a missing one fails here and not at its
  // first call.
  void* _image = dlopen(MODULE_PATH, RTLD_NOW);
};

TEST_F(Loading, TheModuleComesAndGoesAnyNumberOfTimes) {
  for (int round = 0; round < 3; ++round) {
    // The image stays open between rounds, so from the second round on this shows that the detach
    // withdrew the classes.
    EXPECT_EQ(create("nKTVIBR100::tSupervisorStateTracker"), nKTKLM100::kErrorClassNotFound);
    ASSERT_TRUE(enter(kProcessAttach));
    EXPECT_EQ(takeEvents(), (tEvents{0, 2}));

    EXPECT_EQ(findMultiDeviceSyncTimer(), 0);
    EXPECT_EQ(create("nKTVIBR100::tSupervisorStateTracker"), 0);
    for (const char* name :
         {"nKTVIBR100::tCompositeTimerTimeoutSleepGuaranteed", "nKTVIBR100::tQenxCalibrator",
          "nKTVIBR100::tLarxCalibrator", "nKTVIBR100::tPCIQenARoutableRegistrarAdaptor",
          "nKTVIBR100::tPXIQenARoutableRegistrarAdaptor", "nKTVIBR100::tPXILarxRoutableRegistrarAdaptor"}) {
      EXPECT_EQ(create(name), 0) << name;
    }
    for (const char* name : {"nKTVIBR100::iCompositeTimerTimeout", "nKTVIBR100::iSupervisorStateTracker",
                             "nKTVIBR100::iEventGeneratorSupervisor", "nKTVIBR100::iRoutableRegistrar",
                             "nKTVIBR100::iBoardCalibratorQenx", "nKTVIBR100::iBoardCalibratorLarx"}) {
      EXPECT_EQ(create(name), -88306) << name;
    }
    // Thread notices and a reason of 17 must succeed too. They log nothing, since the events taken
    // after the detach are only 3 and 1.
    EXPECT_TRUE(enter(kThreadAttach) && enter(kThreadDetach) && enter(17));

    EXPECT_TRUE(enter(kProcessDetach));
    EXPECT_EQ(takeEvents(), (tEvents{3, 1}));
    EXPECT_EQ(tHeapMonitor::getLiveBlockCount(), 0U);
  }
}

// A manager's adjustments are reached through the C functions, and its helpers only from within the module.
TEST_F(Loading, TheCalibrationManagersShowTheirInterfaceButNotTheirOwnOperations) {
  // No attach is needed, as dlsym reads the symbols of an image that is merely open. A row with
  // false holds for any name the image lacks, so a renamed function must be renamed here as well.
  const std::pair<const char*, bool> symbols[] = {
      {"OrvelVIBCalAdjustAI", true},
      {"_ZN10nKTVIBR10023tCalibrationManagerQenxC1Ev", true},
      {"_ZN10nKTVIBR10023tCalibrationManagerLarxC1Ev", true},
      {"_ZN10nKTVIBR10023tCalibrationManagerQenx8adjustAIEdRN9nKTZEK1008tStatus2E", false},
      {"_ZN10nKTVIBR10023tCalibrationManagerLarx14adjustTimebaseEdRN9nKTZEK1008tStatus2E", false},
      {"_ZN10nKTVIBR10019tCalibrationManager13checkPasswordERKNSt7__cxx1112basic_stringIDsSt11char_"
       "traitsIDsESaIDsEEERN9"
       "nKTZEK1008tStatus2E",
       false},
  };
  for (const auto& [name, isPublic] : symbols) EXPECT_EQ(symbol<void*>(name) != nullptr, isPublic) << name;
}

// A host calls these by name, so each settings class has them in the library rather than inline in the host.
TEST_F(Loading, EverySettingsClassExportsItsStaticsConstructorsAndDestructor) {
  const std::string classes[] = {
      "tAIControllerPrimitiveSettings",
      "tAIEventGeneratorPrimitiveSettings",
      "tAIDecimationFilterPrimitiveSettings",
      "tAIChannelConfigQenAPrimitiveSettings",
      "tADCConfigQenAPrimitiveSettings",
      "tDDSQenAPrimitiveSettings",
      "tAnalogHWTriggerQenAPrimitiveSettings",
      "tOverloadQenAPrimitiveSettings",
      "tEEPROMQenxPrimitiveSettings",
      "tFPGAUpdatorQenxPrimitiveSettings",
      "tAIAOTimingArbitratorLarxPrimitiveSettings",
      "tAIChannelConfigLarxPrimitiveSettings",
      "tADCConfigLarxPrimitiveSettings",
      "tAnalogHWTriggerLarxPrimitiveSettings",
      "tOverloadLarxPrimitiveSettings",
      "tAIDividerLarxPrimitiveSettings",
      "tAOChannelConfigLarxPrimitiveSettings",
      "tAOEventGeneratorPrimitiveSettings",
      "tAOControllerPrimitiveSettings",
      "tDACConfigLarAPrimitiveSettings",
      "tAOInterpolationFilterLarAPrimitiveSettings",
      "tAODividerLarxPrimitiveSettings",
      "tDDSLarxPrimitiveSettings",
      "tEEPROMLarxPrimitiveSettings",
      "tFPGAUpdatorLarxPrimitiveSettings",
  };
  // What follows the class's own name: the casts of a pointer and of a pointer to const, the class handle, the cast
  // and the clone of any settings, the default and the copy constructor, and the destructor.
  const char* const members[] = {
      "13___CPPQMVCastEPS0_PKv",
      "13___CPPQMVCastEPKS0_PKv",
      "14staticGetClassERi",
      "8easyCastERKN9nKTWUL10018iPrimitiveSettingsERN9nKTZEK1008tStatus2E",
      "9easyCloneERKN9nKTWUL10018iPrimitiveSettingsERN9nKTZEK1008tStatus2E",
      "C1Ev",
      "C1ERKS0_",
      "D1Ev",
  };
  ASSERT_TRUE(enter(kProcessAttach));
  for (const std::string& name : classes) {
    // A mangled name puts its length before each part: tDDSLarxPrimitiveSettings has 25
    // characters, which gives _ZN10nKTVIBR10025tDDSLarxPrimitiveSettings, and C1Ev after it names
    // the default constructor.
    const std::string prefix = "_ZN10nKTVIBR100" + std::to_string(name.size()) + name;
    for (const char* member : members) EXPECT_NE(symbol<void*>((prefix + member).c_str()), nullptr) << prefix + member;

    i32 status = 0;
    // `members` is also read by position, here and for easyClone at index 4, so its order matters.
    if (const auto staticGetClass = symbol<tClass (*)(i32&)>((prefix + members[2]).c_str())) {
      EXPECT_EQ(staticGetClass(status), tClass::forName("nKTVIBR100::" + name, status)) << name;
    }
    EXPECT_EQ(status, 0) << name;

    // A host is handed a plain pointer to the clone, which it deletes through the deleting destructor. Settings of
    // another class give no clone and no complaint.
    const auto easyClone = symbol<void* (*)(const iPrimitiveSettings&, tStatus2&)>((prefix + members[4]).c_str());
    // D0 destroys the object and frees its memory, where D1 only destroys. Either takes the
    // object's address as its first argument.
    const auto deleteClone = symbol<void (*)(void*)>((prefix + "D0Ev").c_str());
    const auto original = newInstanceAs<iPrimitiveSettings>(tClass::forName("nKTVIBR100::" + name, status), status);
    ASSERT_TRUE(easyClone != nullptr && deleteClone != nullptr && original != nullptr) << name;
    tStatus2 cloning;
    void* clone = easyClone(*original, cloning);
    EXPECT_NE(clone, nullptr) << name;
    if (clone != nullptr) deleteClone(clone);
    EXPECT_EQ(easyClone(nKTFEN100::tBufferInputStreamUserModeSettings(), cloning), nullptr) << name;
    EXPECT_EQ(cloning.getCode(), 0) << name;
  }
  // Each `original` has died at the end of its turn, so no settings object outlives the attach.
  enter(kProcessDetach);
  takeEvents();
}

TEST_F(Loading, ALoadWithoutMemoryIsRefusedAndLeavesNothingBehind) {
  u64 doomed = 1;
  // Fails the first memory request, then the second, and so on, until an attach succeeds. If an
  // attach makes three requests and needs them all, 1 to 3 are refused and the loop ends with
  // `doomed` at 4 and the module attached.
  for (; tHeapMonitor::failRequest(doomed), !enter(kProcessAttach); ++doomed) {
    SCOPED_TRACE(doomed);
    EXPECT_EQ(tHeapMonitor::getLiveBlockCount(), 0U);
    EXPECT_EQ(create("nKTVIBR100::tTimerIdentifier"), nKTKLM100::kErrorClassNotFound);
    EXPECT_TRUE(enter(kProcessDetach));
    // Event 0 alone covers both the refused attach and its detach: 2, 3 and 1 belong to a load
    // that succeeded.
    EXPECT_EQ(takeEvents(), tEvents{0});
  }
  // The last attach never reached the doomed request, so the failure is still pending and would
  // strike the timer lookup below.
  tHeapMonitor::failRequest(0);
  // At least one load must have been refused, or the loop body was never run.
  EXPECT_GT(doomed, 1U);
  EXPECT_EQ(findMultiDeviceSyncTimer(), 0);
  enter(kProcessDetach);
  takeEvents();
}

}  // namespace
}  // namespace nKTVIBR100
