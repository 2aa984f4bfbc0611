#pragma once

#include "topography/tDescription.h"

namespace nKTVIBR100::nTopography {

tDescription describePCIQenA();
tDescription describePXIQenA();
tDescription describePXILarx();
// The FPGAs on their own.
tDescription describeQenAFPGA();
tDescription describeLarxFPGA();

}  // namespace nKTVIBR100::nTopography
