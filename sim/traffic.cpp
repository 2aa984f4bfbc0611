#include "sim/traffic.h"

#include <cstdio>

namespace nSim {
namespace {

tWrites writesTo(tAccess::tTarget target, const tTraffic& traffic) {
  tWrites writes;
  for (const tAccess& access : traffic) {
    if (access.isWrite && access.target == target) writes.emplace_back(access.index, access.value);
  }
  return writes;
}

}  // namespace

std::string tAccess::toString() const {
  char text[100];
  std::snprintf(text, sizeof text, "%u-bit %s of 0x%X at offset 0x%X of region %u", width, isWrite ? "write" : "read",
                value, offset, region);
  return text;
}

tWrites busWrites(const tTraffic& traffic) {
  tWrites writes;
  for (const tAccess& access : traffic) {
    if (access.isWrite) writes.emplace_back(access.offset, access.value);
  }
  return writes;
}

tWrites registerWrites(const tTraffic& traffic) { return writesTo(tAccess::kBoardRegister, traffic); }

tWrites timingWrites(const tTraffic& traffic) { return writesTo(tAccess::kTimingRegister, traffic); }

}  // namespace nSim
