/*
 * Exercises the maintenance functions that reach a device by its name, both through the C tools of
 * the two families and through single calls. Each test plugs in a simulated board, installs it and
 * compares what the functions report with the board's EEPROM and registers. The fixture collects
 * the trace lines, which is where a failure goes when the caller gives no place for its code.
 */
#include <gmock/gmock.h>

#include "calibration/larx/tEEPROMLarxRuntimeManager.h"
#include "calibration/ziderav.h"
#include "platform/diagnostics/tTrace.h"
#include "tests/calibration/maintenanceTool.h"
#include "tests/support/tDeviceTest.h"

namespace nKTVIBR100 {
namespace {

using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

struct MaintenanceFunctions : tDeviceTest {
  MaintenanceFunctions() {
    nKTZEK100::tTrace::setSink([this](const std::string& line) { traced.push_back(line); });
  }
  // The sink refers to this object, so it is removed before the lines it fills are destroyed.
  ~MaintenanceFunctions() override { nKTZEK100::tTrace::setSink({}); }

  std::vector<std::string> traced;
};

TEST_F(MaintenanceFunctions, AToolInCReachesEitherFamilyByName) {
  const struct {
    const nSim::tModel& model;
    tToolReport (*tool)(const char*);
    const char* name;
    const char* nameInTool;
    bool tellsAStaleChecksum;
    // The Qenx gain register holds just the low 16 bits of 0x812345, though the tool still reads
    // the full gain back.
    u32 gainRegister, gainThere, offsetRegister;
  } rows[] = {{nSim::kPCIQenB, runQenxTool, "Dev1", "dEV1", true, 22, 0x2345, 38},
              {nSim::kPXILarA, runLarxTool, "Dev2", "DEV2", false, 30, 0x812345, 17}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.model.name);
    nSim::tBoard& board = plugIn(row.model);
    install(board, {.name = row.name});
    ASSERT_TRUE(isClean(status));
    // The chip starts out protected, so the tool's writes depend on its enabling them first.
    board.protectEEPROM(true);
    auto image = board.getEEPROM();

    const tToolReport report = row.tool(row.nameInTool);
    EXPECT_EQ(report.staleCode, -200152);
    EXPECT_EQ(report.staleChecksum, row.tellsAStaleChecksum ? image.get(0, 2) : 0);
    // The bytes are little-endian: 0xA1 goes to 100 and 0xB2B1 to 101 and 102.
    image.put(100, 0xB2B1A1, 3);
    image.put(103, 0xC4C3C2C1);
    image.mendChecksum();
    EXPECT_EQ(board.getEEPROM(), image);
    EXPECT_EQ(report.code, 0);
    EXPECT_EQ(report.checksum, image.get(0, 2));
    EXPECT_THAT(report.cells, ElementsAre(0xA1, 0xB2B1, 0xC4C3C2C1));
    EXPECT_EQ(report.gain, 0x812345);
    EXPECT_EQ(report.offset, 0x1234);
    EXPECT_EQ(board.getRegister(row.gainRegister), row.gainThere);
    EXPECT_EQ(board.getRegister(row.offsetRegister), 0x1234);
    EXPECT_THAT(traced, IsEmpty());
  }
}

TEST_F(MaintenanceFunctions, AWrongNameTouchesNothingAndEveryFailureIsTold) {
  nSim::tBoard& board = plugInQenx();
  install(board);
  const u64 accesses = board.getAccessCount();
  const struct {
    tToolReport (*tool)(const char*);
    const char* name;
    i32 code;
  } rows[] = {{runQenxTool, nullptr, -223001},
              {runLarxTool, nullptr, -223001},
              {runQenxTool, "Dev9", -50401},
              {runLarxTool, "Dev1", -88709}};
  for (const auto& row : rows) {
    traced.clear();
    const tToolReport report = row.tool(row.name);
    EXPECT_EQ(report.code, row.code);
    // The tool's struct starts uninitialised, so these zeros come from the failed reads
    // themselves.
    EXPECT_EQ(report.checksum | report.cells[0] | report.cells[1] | report.cells[2] | report.gain | report.offset, 0);
    // A tool makes 15 calls, and the two checksum reads that pass a place for the code are not
    // traced.
    EXPECT_THAT(traced, AllOf(testing::SizeIs(13), testing::Each(HasSubstr(std::to_string(row.code)))));
  }
  EXPECT_EQ(board.getAccessCount(), accesses);
}

TEST_F(MaintenanceFunctions, AFailedCommandIsTracedAndLetsGoOfTheEEPROM) {
  nSim::tBoard& board = plugInQenx();
  install(board);
  // A two-byte word at 255 would run on to 256 and is refused. The checksum read after it works,
  // so the EEPROM is free again.
  writeEEPROMU16("Dev1", 255, 1);
  EXPECT_EQ(readEEPROMChecksum("Dev1", 0, nullptr), board.getEEPROM().get(0, 2));
  EXPECT_EQ(readEEPROMChecksum("Dev1", 255, nullptr), 0);
  EXPECT_THAT(traced, ElementsAre(AllOf(HasSubstr("writeEEPROMU16"), HasSubstr("Dev1"), HasSubstr("-223002")),
                                  HasSubstr("readEEPROMChecksum")));
}

TEST_F(MaintenanceFunctions, ALarxReadShowsWhatACalibrationHasNotStoredYet) {
  nSim::tBoard& board = plugInLarx();
  tEEPROMLarxRuntimeManager eeprom({}, install(board).getGUID(), status);
  eeprom.open(status);
  eeprom.writeU32(100, 0x11223344, kNotForced, status);
  i32 code = 0;
  // The read is refused while the manager above has the EEPROM open; the shadow can be read once
  // it has closed.
  KTLarxreadEEPROMChecksum("Dev1", 0, &code);
  EXPECT_EQ(code, -200324);
  eeprom.close(status);

  EXPECT_EQ(KTLarxreadEEPROMU8("Dev1", 100), 0x44);
  EXPECT_EQ(KTLarxreadEEPROMU16("Dev1", 100), 0x3344);
  EXPECT_EQ(KTLarxreadEEPROMU32("Dev1", 100), 0x11223344);
  EXPECT_NE(board.getEEPROM().get(100), 0x11223344);
  EXPECT_TRUE(isClean(status));
}

// The word covers the last two bytes before the shadow and its first two.
TEST_F(MaintenanceFunctions, ALarxWriteFromJustBeforeTheShadowReachesItToo) {
  nSim::tBoard& board = plugInLarx();
  tEEPROMLarxRuntimeManager eeprom({}, install(board).getGUID(), status);
  KTLarxwriteEEPROMU32("Dev1", 42, 0x99887766);
  // The bytes from 42 on are 0x66, 0x77, 0x88 and 0x99, so 44 and 45 together read 0x9988.
  EXPECT_EQ(KTLarxreadEEPROMU8("Dev1", 44), 0x88);
  EXPECT_EQ(KTLarxreadEEPROMU16("Dev1", 44), 0x9988);

  eeprom.open(status);
  // Storing the shadow rewrites 44 to 255. Had it kept the old bytes, the upper half of the word
  // would be lost here.
  eeprom.commitShadowRegion(44, 0, 212, status);
  eeprom.close(status);
  EXPECT_EQ(board.getEEPROM().get(42), 0x99887766);
  EXPECT_TRUE(isClean(status));
}

}  // namespace

}  // namespace nKTVIBR100
