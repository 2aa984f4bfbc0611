#include "platform/os/tRawGUID.h"

#include <bit>
#include <random>

#include "platform/os/statusCodes.h"

tRawGUID oskGenerateGUID(const i32* status) {
  if (isFatal(status)) return {};
  std::random_device entropy;
  auto guid = std::bit_cast<tRawGUID>(std::array<u32, 4>{entropy(), entropy(), entropy(), entropy()});
  // The version and variant bits of a random GUID.
  guid.data3 = (guid.data3 & 0x0FFF) | 0x4000;
  guid.data4[0] = (guid.data4[0] & 0x3F) | 0x80;
  return guid;
}
