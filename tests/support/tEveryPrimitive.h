#pragma once

#include <optional>

#include "host/tLarxAcquisition.h"
#include "host/tLarxGeneration.h"
#include "host/tQenxAcquisition.h"
#include "settings/tEEPROMLarxPrimitiveSettings.h"
#include "settings/tEEPROMQenxPrimitiveSettings.h"
#include "settings/tFPGAUpdatorLarxPrimitiveSettings.h"
#include "settings/tFPGAUpdatorQenxPrimitiveSettings.h"
#include "settings/tOverloadLarxPrimitiveSettings.h"
#include "settings/tOverloadQenAPrimitiveSettings.h"
#include "sim/models.h"

namespace nKTVIBR100 {

// The primitives that the host's tasks leave out: those that only need the board.
template <class Overload, class EEPROM, class Updator>
class tMaintenanceTask final : public nHost::tTask {
 public:
  tMaintenanceTask(const tGUID& device, const char* overloadName, const char* eepromName, const char* updatorName,
                   tStatus2& status)
      : tTask(device, status) {
    add(overload, overloadName, status);
    add(eeprom, eepromName, status);
    add(updator, updatorName, status);
  }

  Overload overload;
  EEPROM eeprom;
  Updator updator;
};

// Finds a primitive's peers in the runtime of its task, as the runtime itself would.
class tRuntimePeers final : public nKTWUL100::iPeerLookup {
 public:
  explicit tRuntimePeers(nKTWUL110::iRuntime& runtime) : _runtime(runtime) {}
  nKTWUL100::iPrimitiveSupervisor* findPeer(u32 primitiveID) override {
    tStatus2 dropped;
    return _runtime.getPrimitive(primitiveID, dropped);
  }

 private:
  nKTWUL110::iRuntime& _runtime;
};

// Every primitive of a board's family, in the tasks that a host builds for it, with working settings. Nothing is
// reserved yet. It needs no test framework, so that the fuzz target can use it as well.
class tEveryPrimitive {
 public:
  struct tEntry {
    nHost::tTask* task;
    nKTWUL100::tPrimitiveSettings* settings;
  };

  tEveryPrimitive(const tGUID& device, const nSim::tModel& model, tStatus2& status);

  // The module's own primitives; the tasks also hold the platform's, which move the samples.
  std::vector<tEntry> boardPrimitives;
  std::vector<nHost::tTask*> tasks;
  // Null on a board without outputs.
  nHost::tLarxGeneration* generation = nullptr;

 private:
  void list(nHost::tTask& task, std::initializer_list<nKTWUL100::tPrimitiveSettings*> own);

  std::optional<nHost::tQenxAcquisition> _qenxAcquisition;
  std::optional<nHost::tLarxAcquisition> _larxAcquisition;
  std::optional<nHost::tLarxGeneration> _larxGeneration;
  std::optional<
      tMaintenanceTask<tOverloadQenAPrimitiveSettings, tEEPROMQenxPrimitiveSettings, tFPGAUpdatorQenxPrimitiveSettings>>
      _qenxMaintenance;
  std::optional<
      tMaintenanceTask<tOverloadLarxPrimitiveSettings, tEEPROMLarxPrimitiveSettings, tFPGAUpdatorLarxPrimitiveSettings>>
      _larxMaintenance;
};

}  // namespace nKTVIBR100
