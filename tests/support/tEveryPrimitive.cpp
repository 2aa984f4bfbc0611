/*
 * Builds the host's tasks for one board's family and lists the settings of the module's own
 * primitives beside the task that owns each. The constructor does it all in one pass: it emplaces
 * a task, then hands it to list, which fills the two public vectors. Those vectors point into the
 * optionals of the same object, so a copy would still refer to the original.
 */
#include "tests/support/tEveryPrimitive.h"

#include "core/names.h"

namespace nKTVIBR100 {

tEveryPrimitive::tEveryPrimitive(const tGUID& device, const nSim::tModel& model, tStatus2& status) {
  // The model must have an entry in the caps table, as the result is dereferenced.
  const nKTVIBCAPS100::tCaps& caps = *nKTVIBCAPS100::findCaps(model.productID, status);
  if (model.family == nSim::tFamily::kQenx) {
    auto& acquisition = _qenxAcquisition.emplace(device, caps, nHost::tAcquisitionRequest{{0}, 51200, 256}, status);
    list(acquisition, {&acquisition.adc, &acquisition.channels, &acquisition.dds, &acquisition.trigger,
                       &acquisition.controller, &acquisition.events});
    auto& maintenance =
        _qenxMaintenance.emplace(device, kOverloadQenAName, kEEPROMQenxName, kFPGAUpdatorQenxName, status);
    list(maintenance, {&maintenance.overload, &maintenance.eeprom, &maintenance.updator});
    // A Qenx board ends here with 9 primitives in 2 tasks. A Larx board has 12 in 2, or 20 in 3
    // when it has outputs.
    return;
  }
  auto& acquisition = _larxAcquisition.emplace(device, caps, nHost::tAcquisitionRequest{{0}, 51200, 256},
                                               nHost::tLarxAcquisition::k10VoltRange, status);
  list(acquisition, {&acquisition.adc, &acquisition.channels, &acquisition.clock.dds, &acquisition.divider,
                     &acquisition.clock.arbitrator, &acquisition.decimation, &acquisition.trigger,
                     &acquisition.controller, &acquisition.events});
  // Only a board with outputs has the primitives of a generation.
  if (caps.aoCaps != nullptr) {
    auto& generation =
        _larxGeneration.emplace(device, caps, nHost::tGenerationRequest{0, 25600, std::vector(400, 1.0), 5}, status);
    // The local reference hides the member of the same name, hence this->.
    this->generation = &generation;
    list(generation, {&generation.dac, &generation.interpolation, &generation.channels, &generation.clock.dds,
                      &generation.divider, &generation.clock.arbitrator, &generation.events, &generation.controller});
  }
  auto& maintenance =
      _larxMaintenance.emplace(device, kOverloadLarxName, kEEPROMLarxName, kFPGAUpdatorLarxName, status);
  list(maintenance, {&maintenance.overload, &maintenance.eeprom, &maintenance.updator});
}

void tEveryPrimitive::list(nHost::tTask& task, std::initializer_list<nKTWUL100::tPrimitiveSettings*> own) {
  tasks.push_back(&task);
  // Each entry keeps its task, because a primitive can only be looked up in the runtime of the
  // task it belongs to.
  for (auto* settings : own) boardPrimitives.push_back({&task, settings});
}

}  // namespace nKTVIBR100
