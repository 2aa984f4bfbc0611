/*
 * Runs a set of primitives through one framework runtime. add numbers a primitive and keeps a
 * pointer to its settings, reserve passes the kept pointers to the runtime in one change list, and
 * the later steps send control codes to the same primitives. Commit and start go forward through
 * their lists, stop and uncommit backward.
 */
#include "host/tTask.h"

namespace nHost {

using namespace nKTWUL100;

tTask::tTask(const tGUID& device, tStatus2& status)
    : _device(device), _runtime(nKTWUL110::tRuntimeFactory::createRuntime("", status)) {}

u32 tTask::add(tPrimitiveSettings& settings, tStatus2& status) {
  if (status.isFatal()) return kNoPrimitiveID;
  settings.setRuntimePrimitiveID(_runtime->newPrimitiveID(status), status);
  _commitOrder.push_back(&settings);
  return settings.getRuntimePrimitiveID(status);
}

void tTask::reserve(tStatus2& status) {
  const auto changes = tRuntimeSpecificationChangeListFactory::createChangeList(status);
  if (status.isFatal()) return;
  for (const auto* settings : _commitOrder) {
    changes->addPrimitive(*settings, settings->getSupervisorClassName(status), kKernelEnvironment, status);
  }
  _runtime->applyChangeList(*changes, status);
  _runtime->link(status);
  _runtime->reserve(status);
}

void tTask::commit(tStatus2& status) {
  for (const auto* settings : _commitOrder) control(*settings, kControlCommit, status);
}

// add does not fill _startOrder, so a primitive that the subclass leaves out of it is committed
// and uncommitted but gets no start or stop code.
void tTask::start(tStatus2& status) {
  for (const auto* settings : _startOrder) control(*settings, kControlStart, status);
}

void tTask::stop(tStatus2& status) {
  for (auto each = _startOrder.rbegin(); each != _startOrder.rend(); ++each) {
    runAnyway(status, [&](tStatus2& own) { control(**each, kControlStop, own); });
  }
}

void tTask::uncommit(tStatus2& status) {
  for (auto each = _commitOrder.rbegin(); each != _commitOrder.rend(); ++each) {
    runAnyway(status, [&](tStatus2& own) { control(**each, kControlUncommit, own); });
  }
}

// Applies a change list of this one primitive, without linking or reserving again.
void tTask::update(const tPrimitiveSettings& settings, tStatus2& status) {
  const auto changes = tRuntimeSpecificationChangeListFactory::createChangeList(status);
  if (status.isFatal()) return;
  changes->updatePrimitive(settings, kKernelEnvironment, false, status);
  _runtime->applyChangeList(*changes, status);
}

void tTask::control(const tPrimitiveSettings& settings, u32 code, tStatus2& status, iControlParameterBlock* in,
                    iControlParameterBlock* out) {
  // Without a runtime nothing is sent and the status stays as it was.
  if (_runtime) _runtime->control({settings.getRuntimePrimitiveID(status), code}, in, out, status);
}

}  // namespace nHost
