// The adjustments live with this family, which has them all; the AI adjustment also serves a Qenx manager.

#include "calibration/larx/tCalibrationManagerLarx.h"
#include "calibration/qenx/tCalibrationManagerQenx.h"
#include "calibration/ziderav.h"
#include "core/trace.h"

using namespace nKTVIBR100;

namespace {

constexpr tOrigin kOrigin = originOfClass(tCalibrationManagerLarx::kClassName);

// Without the caller's status, a failure goes to the trace.
template <class Adjustment>
void callManager(const char* function, void* handle, void* callerStatus, Adjustment adjustment) {
  tStatus2 own;
  tStatus2& status = callerStatus != nullptr ? *static_cast<tStatus2*>(callerStatus) : own;
  if (handle == nullptr) kOrigin.raise(status, kErrorBadCalibrationHandle);
  if (status.isNotFatal()) adjustment(static_cast<nKTCAL100::iCalibrationManager*>(handle), status);
  if (own.isFatal()) trace(kOrigin, std::string(function) + " failed: " + own.toString());
}

// Null for a manager of the other family.
tCalibrationManagerQenx* castToCalibrationManagerQenx(tObject* manager) {
  return objectCast<tCalibrationManagerQenx>(manager);
}
tCalibrationManagerLarx* castToCalibrationManagerLarx(tObject* manager) {
  return objectCast<tCalibrationManagerLarx>(manager);
}

tCalibrationManagerLarx* requireLarx(tObject* manager, tStatus2& status) {
  auto* larx = castToCalibrationManagerLarx(manager);
  if (larx == nullptr) kOrigin.raise(status, kErrorAdjustmentNotSupported);
  return larx;
}

}  // namespace

void OrvelVIBCalAdjustAI(void* handle, double referenceVolts, void* callerStatus) {
  callManager(__func__, handle, callerStatus, [&](tObject* manager, tStatus2& status) {
    if (auto* qenx = castToCalibrationManagerQenx(manager)) return qenx->adjustAI(referenceVolts, status);
    if (auto* larx = requireLarx(manager, status.clear())) larx->adjustAI(referenceVolts, status);
  });
}

void OrvelVIBCalAdjustTimebase(void* handle, double referenceHertz, void* callerStatus) {
  callManager(__func__, handle, callerStatus, [&](tObject* manager, tStatus2& status) {
    if (auto* larx = requireLarx(manager, status)) larx->adjustTimebase(referenceHertz, status);
  });
}

void OrvelVIBCalAdjustAO(void* handle, uint32_t channel, double x1, double y1, double x2, double y2,
                         double gainInDecibels, void* callerStatus) {
  callManager(__func__, handle, callerStatus, [&](tObject* manager, tStatus2& status) {
    if (auto* larx = requireLarx(manager, status)) larx->adjustAO(channel, x1, y1, x2, y2, gainInDecibels, status);
  });
}
