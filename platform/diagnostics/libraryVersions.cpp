#include "platform/diagnostics/libraryVersions.h"

#include "platform/os/statusCodes.h"

tSSVersionRange nKTYOD120::installedVersions{{0x0120C000}, {0x01200000}};
tSSVersionRange nKTKEW100::installedVersions{{0x0121C000}, {0x01200000}};
tSSVersionRange nKTZEK100::installedVersions{{0x0110C000}, {0x01000000}};

void nKTYOD120::compareVersion(tSSVersion newest, tSSVersion oldest, i32& status, const char* /*component*/) {
  storeCode(&status, installedVersions.serve({newest, oldest}));
}

void nKTKEW100::compareVersion(tSSVersion newest, tSSVersion oldest, i32& status, const char* /*component*/) {
  storeCode(&status, installedVersions.serve({newest, oldest}));
}

void nKTZEK100::compareVersion(tSSVersion newest, tSSVersion oldest, i32& status, const char* /*component*/) {
  storeCode(&status, installedVersions.serve({newest, oldest}));
}
