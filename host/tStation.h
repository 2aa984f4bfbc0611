#pragma once

#include "caps/tCaps.h"
#include "host/installation.h"
#include "host/signals.h"
#include "host/tAcquisition.h"
#include "platform/os/iDeviceTree.h"
#include "sim/tBoard.h"

namespace nHost {

// One simulated board in service, and what the host does with it. The module must be loaded, and a Larx board needs a
// tDriverDirectory.
class tStation {
 public:
  tStation(const nSim::tModel& model, tStatus2& status);

  void selfTest(tStatus2& status);
  void reset(tStatus2& status);
  void selfCalibrate(tStatus2& status);

  // Puts a tone on input 0 and acquires it.
  tReading acquireTone(f64 amplitude, f64 hertz, tStatus2& status);
  // Drives output 0 of a LarA board, and answers what a voltmeter then shows.
  f64 driveOutput(f64 volts, tStatus2& status);
  // The worst of all inputs at -9, 0 and 9 V, in parts per million of the 10 V range.
  f64 measureInputError(tStatus2& status);

 private:
  // One reading for each channel, on the 10 V range.
  std::vector<tReading> acquire(const tAcquisitionRequest& request, tStatus2& status);

  std::unique_ptr<nSim::tBoard> _board;
  tDeviceSlot _slot;
  const nKTVIBCAPS100::tCaps* _caps;
  nKTWUL120::tInstalledDevice _device;
};

}  // namespace nHost
