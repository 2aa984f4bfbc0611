/*
 * Checks how version ranges are compared and how a mismatch is traced, both for a component that
 * calls compareVersion and for the libraries checked when the module is loaded. The fixture
 * collects the traced lines through a sink, so that a test can compare them along with the status
 * code.
 */
#include <gmock/gmock.h>

#include "core/module.h"
#include "core/version.h"
#include "platform/diagnostics/libraryVersions.h"
#include "platform/diagnostics/tTrace.h"
#include "tests/support/tModuleTest.h"

namespace nKTVIBR100 {
namespace {

using nKTZEK100::tTrace;
using testing::ElementsAre;

class Version : public tModuleTest {
 protected:
  Version() {
    tTrace::setSink([this](const std::string& line) { lines.push_back(line); });
  }
  ~Version() override {
    // The sink captures this, so it has to go before the fixture does; reporting goes back on for
    // the tests that follow.
    tTrace::setSink({});
    nKTZEK100::setChecksReported(true);
  }

  static i32 compare(u32 newest, u32 oldest, i32 held = 0, const char* component = nullptr) {
    compareVersion({newest}, {oldest}, held, component);
    return held;
  }

  std::vector<std::string> lines;
};

TEST_F(Version, ACallerIsServedWhenTheRangesTouch) {
  // The installed range runs from 0x01204000 to 0x0130C000, both included. A caller whose newest
  // is 0x01203FFF gets -50253, one whose oldest is 0x0130C001 gets -50252. A held warning, 50202,
  // gives way to a mismatch, while a held error, -7, stays and nothing is traced.
  const struct {
    u32 newest, oldest;
    i32 held, code;
  } kCases[] = {
      {0x0130C000, 0x0130C000, 0, 0},          {0x01204000, 0x01204000, 0, 0},
      {0x01203FFF, 0x01000000, 0, -50253},     {0xF0000000, 0x0130C001, 0, -50252},
      {0x01210000, 0x01220000, 0, -50000},     {0x0130C000, 0x01204000, 50202, 50202},
      {0x0140C000, 0x0140C000, 50202, -50252}, {0x0140C000, 0x0140C000, -7, -7},
  };
  for (const auto& [newest, oldest, held, code] : kCases) {
    lines.clear();
    EXPECT_EQ(compare(newest, oldest, held), code) << std::hex << oldest << " to " << newest;
    EXPECT_EQ(lines.empty(), code == held);
  }
  EXPECT_EQ(getCurrentVersion(status.code()).toString(), kVersionBlock.fileVersion);
  EXPECT_EQ(getOldestCompatibleVersion(status.code()).packed, 0x01204000U);
}

TEST_F(Version, AMismatchIsTracedWithBothRangesUnlessChecksAreOff) {
  compare(0x0200C000, 0x0140C001);
  compare(0x0200C000, 0x0140C001, 0, "caller");
  nKTZEK100::setChecksReported(false);
  EXPECT_EQ(compare(0x0200C000, 0x0140C001), -50252);

  const std::string failed = "version check failed with status = -50252. ";
  // 0x0140C001 reads as 1.4.0f1 and 0x01204000 as 1.2.0a0; the oldest version is printed first
  // though compare takes the newest first.
  const std::string ranges = " desires the range 1.4.0f1 - 2.0.0f0 however the installed range is 1.2.0a0 - 1.3.0f0";
  EXPECT_THAT(lines, ElementsAre("ziderav version:96: warning: CHECK(oskStatusIsNonfatal(status))",
                                 "ziderav version:96: " + failed + "The calling component" + ranges,
                                 "ziderav version:108: warning: CHECK(oskStatusIsNonfatal(status))",
                                 "ziderav version:108: " + failed + "Component 'caller'" + ranges));
}

TEST_F(Version, ALibraryThatIsTooOldIsTracedButTheModuleLoads) {
  const struct {
    // A reference, so that setting installed below changes the library's own global range, which
    // has to be put back afterwards.
    tSSVersionRange& installed;
    u32 oldestAccepted;
    std::string name, site;
  } kLibraries[] = {
      {nKTYOD120::installedVersions, 0x01204002, "ktyod", "ziderav version:133: "},
      {nKTKEW100::installedVersions, 0x0120400A, "ktkew", "ziderav version:147: "},
      {nKTZEK100::installedVersions, 0x0100C000, "ktzek", "ziderav version:161: "},
  };
  for (const auto& [installed, oldestAccepted, name, site] : kLibraries) {
    const tSSVersionRange before = installed;
    lines.clear();
    // The first load is accepted silently; the second, one below the limit, writes the two lines.
    for (const u32 version : {oldestAccepted, oldestAccepted - 1}) {
      installed.newest = {version};
      dllEntryPoint(nullptr, kProcessDetach, nullptr);
      EXPECT_TRUE(dllEntryPoint(nullptr, kProcessAttach, nullptr));
    }
    installed = before;
    EXPECT_THAT(lines,
                ElementsAre(site + "warning: CHECK(oskStatusIsNonfatal(versionCheckStatus))",
                            site + "version check against dependency '" + name + "' failed with status = -50252"));
  }
}

}  // namespace
}  // namespace nKTVIBR100
