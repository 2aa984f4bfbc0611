#pragma once

#include "caps/tCaps.h"
#include "platform/framework/iDriver.h"

namespace nKTVIBR100 {

// Brings a device of either family into service: describes it to its driver, which creates the hardware and registers
// it. The first failure ends the bring-up.
class tDriverInitializer : public tBrokerClass<tDriverInitializer, nKTWUL100::iDriverInitializer> {
 public:
  void initialize(nKTWUL100::tDriverProxy& proxy, tStatus2& status) final;

 private:
  // What a family does before its driver touches the board, and once the device is in service.
  virtual void prepareBoard(nKTWUL100::tDriverProxy& /*proxy*/, const nKTVIBCAPS100::tCaps& /*caps*/,
                            tStatus2& /*status*/) {}
  virtual void finishDevice(const tGUID& /*device*/, tStatus2& /*status*/) {}
};

}  // namespace nKTVIBR100
