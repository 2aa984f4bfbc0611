/*
 * Prints a packed version and picks the status code that tells whether two version ranges meet.
 */
#include "platform/os/tSSVersion.h"

#include "platform/os/statusCodes.h"
#include "platform/os/text.h"

std::string tSSVersion::toString() const {
  // 0x0130C000 gives 1, 3 and 0, then phase index 3, which is 'f', and build 0: "1.3.0f0".
  return oskSPrintf("%u.%u.%u%c%u", packed >> 24, packed >> 20 & 0xF, packed >> 16 & 0xF, "dabf"[packed >> 14 & 3],
                    packed & 0x3FFF);
}

i32 tSSVersionRange::serve(const tSSVersionRange& desired) const {
  if (desired.newest < desired.oldest) return kErrorBadArgument;
  // Sharing a single version is enough: a newest equal to the other side's oldest passes both
  // tests.
  if (desired.newest < oldest) return kErrorInstalledVersionTooNew;
  if (newest < desired.oldest) return kErrorInstalledVersionTooOld;
  return 0;
}
