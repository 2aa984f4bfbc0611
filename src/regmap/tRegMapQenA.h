#pragma once

#include "regmap/tRegMap.h"

namespace nKTVIBR100 {

// The 59 16-bit registers of a Qenx board, nearly all of them behind an address and a data port.
class tRegMapQenA final : public tRegMap {
 public:
  static constexpr const char* kComponent = "KTQenARegMapHelperp";

  tRegMapQenA(u32 deviceNumber, u32 addressSpaceArgument, tStatus2* status);

  using tRegMap::resetShadows;
};

}  // namespace nKTVIBR100
