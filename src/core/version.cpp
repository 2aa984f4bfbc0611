/*
 * Checks versions in two directions: whether this module can serve a caller, and whether the
 * libraries it uses can serve this module. Both checks report a mismatch through
 * reportFailedCheck, but only the first passes the error on to the caller. The module's own range
 * and its version block are kept here too.
 */
#include "core/version.h"

#include "core/trace.h"
#include "platform/diagnostics/libraryVersions.h"
#include "platform/os/text.h"

namespace nKTVIBR100 {
namespace {

constexpr tOrigin kOrigin{kComponentName, "version"};
constexpr tSSVersionRange kOwnVersions{.newest = {0x0130C000}, .oldest = {0x01204000}};

struct tDependency {
  const char* name;
  // Takes its type from this module's own compareVersion, so a library's function must have the
  // same signature to fit the table.
  decltype(&compareVersion) compare;
  tSSVersionRange builtAgainst;
  // The line that the report names for this library, in place of a line of this file.
  i32 line;
};

constexpr tDependency kDependencies[] = {
    {"ktyod", nKTYOD120::compareVersion, {{0x0120C000}, {0x01204002}}, 133},
    {"ktkew", nKTKEW100::compareVersion, {{0x0121C000}, {0x0120400A}}, 147},
    {"ktzek", nKTZEK100::compareVersion, {{0x0110C000}, {0x0100C000}}, 161},
};

// evalCheck decides whether the failure is reported at all; when it says no, nothing is traced
// either.
void reportFailedCheck(i32 line, const char* condition, const std::string& text) {
  const nKTZEK100::tCheckSite site{"warning", kOrigin.component, {}, line, kOrigin.file};
  if (!nKTZEK100::evalCheck(site)) return;
  nKTZEK100::notificationAction(site, condition);
  nKTZEK100::continuationAction(site);
  trace(kOrigin, text, line);
}

std::string toString(const tSSVersionRange& range) { return range.oldest.toString() + " - " + range.newest.toString(); }

}  // namespace

// 49152 is 0xC000, the low 16 bits of kOwnVersions.newest, so a change to one calls for a change
// to the other.
const tVersionBlock kVersionBlock{
    .fixedVersion = {1, 3, 0, 49152},
    .fileVersion = "1.3.0f0",
    .productVersion = "1.3.0f0",
    .fileName = "ziderav.dll",
    .internalName = "KTVIBR 1.3.0f0",
    .description = "KT VIB Runtime Component",
};

tSSVersion getCurrentVersion(i32& /*status*/) { return kOwnVersions.newest; }

tSSVersion getOldestCompatibleVersion(i32& /*status*/) { return kOwnVersions.oldest; }

void compareVersion(tSSVersion newest, tSSVersion oldest, i32& status, const char* component) {
  if (isFatal(status)) return;
  const tSSVersionRange desired{newest, oldest};
  storeCode(&status, kOwnVersions.serve(desired));
  // Only a fatal code is reported; a warning from serve stays in the status without a trace.
  if (!isFatal(status)) return;

  const std::string caller = component != nullptr ? oskSPrintf("Component '%s'", component) : "The calling component";
  reportFailedCheck(
      component != nullptr ? 108 : 96, "CHECK(oskStatusIsNonfatal(status))",
      oskSPrintf("version check failed with status = %d. %s desires the range %s however the installed range is %s",
                 status, caller.c_str(), toString(desired).c_str(), toString(kOwnVersions).c_str()));
}

void checkDependencyVersions(tStatus2& /*status*/) {
  for (const tDependency& dependency : kDependencies) {
    // A fresh code for each library keeps one mismatch from being reported against the libraries
    // after it.
    i32 code = 0;
    dependency.compare(dependency.builtAgainst.newest, dependency.builtAgainst.oldest, code, kComponentName);
    if (!isFatal(code)) continue;
    reportFailedCheck(
        dependency.line, "CHECK(oskStatusIsNonfatal(versionCheckStatus))",
        oskSPrintf("version check against dependency '%s' failed with status = %d", dependency.name, code));
  }
}

}  // namespace nKTVIBR100
