/*
 * Describes the board models that can be simulated, and groups them by family and all together.
 * The family decides which class makeBoard creates.
 */
#pragma once

#include <array>
#include <string_view>

#include "platform/os/types.h"

namespace nSim {

enum class tFamily { kQenx, kLarx };

struct tModel {
  std::string_view name;
  u32 productID;
  tFamily family;
  u32 inputCount;
  u32 outputCount;
};

inline constexpr tModel kPXIQenA{"PXI-QenA", 0x5A31, tFamily::kQenx, 8, 0};
inline constexpr tModel kPCIQenA{"PCI-QenA", 0x5A32, tFamily::kQenx, 8, 0};
inline constexpr tModel kPCIQenB{"PCI-QenB", 0x5A35, tFamily::kQenx, 4, 0};
inline constexpr tModel kPXILarA{"PXI-LarA", 0x5A33, tFamily::kLarx, 2, 2};
inline constexpr tModel kPXILarB{"PXI-LarB", 0x5A34, tFamily::kLarx, 4, 0};

inline constexpr std::array kQenxModels{kPXIQenA, kPCIQenA, kPCIQenB};
inline constexpr std::array kLarxModels{kPXILarA, kPXILarB};
// Not derived from the two lists above, so a new model has to be entered here and in its family's
// list.
inline constexpr std::array kModels{kPXIQenA, kPCIQenA, kPCIQenB, kPXILarA, kPXILarB};

}  // namespace nSim
