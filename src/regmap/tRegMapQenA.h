#pragma once

#include "regmap/tRegMap.h"

namespace nKTVIBR100 {

// The 59 16-bit registers of a Qenx board, nearly all of them behind an address and a data port.
class tRegMapQenA final : public tRegMap {
 public:
  static constexpr const char* kComponent = "KTQenARegMapHelperp";

  // A register's class is that of its kind; all else about it stands in its row of the table.
  typedef tShadowedRegister tRegister19, tRegister57;
  typedef tWritableRegister tRegister00, tRegister01, tRegister02, tRegister03, tRegister04, tRegister05, tRegister06,
      tRegister07, tRegister08, tRegister09, tRegister10, tRegister11, tRegister12, tRegister13, tRegister14,
      tRegister15, tRegister16, tRegister17, tRegister18, tRegister20, tRegister21, tRegister22, tRegister23,
      tRegister24, tRegister25, tRegister26, tRegister27, tRegister28, tRegister29, tRegister30, tRegister31,
      tRegister32, tRegister33, tRegister34, tRegister35, tRegister36, tRegister37, tRegister38, tRegister39,
      tRegister40, tRegister41, tRegister42, tRegister43, tRegister44, tRegister45, tRegister46, tRegister47,
      tRegister48, tRegister49, tRegister50, tRegister51, tRegister52, tRegister53, tRegister54, tRegister55,
      tRegister56, tRegister58;

  tRegMapQenA(u32 deviceNumber, u32 addressSpaceArgument, tStatus2* status);

  using tRegMap::resetShadows;
};

}  // namespace nKTVIBR100
