/*
 * Takes a measurement task from a list of primitives to a reserved runtime. Constructors enlist
 * the members, prepare builds and links the runtime and then reserves it, and later changes go
 * through update and applyChanges. The order of _members is the order in which ids are drawn and
 * primitives are added. Settings refer to one another by id, so every id is drawn before any
 * settings are filled in.
 */
#include "calibration/tMeasurementRuntime.h"

#include "core/timers.h"
#include "platform/os/text.h"

namespace nKTVIBR100 {
namespace {

using nKTWUL100::kKernelEnvironment;
using nKTWUL100::kUserEnvironment;

// The match is exact and case-sensitive. Any other spelling, such as "LocalHost", counts as
// another host and brings in the relay.
bool isLocalHost(const std::string& name) { return name.empty() || name == "localhost" || name == "127.0.0.1"; }

// What the two ends of a relay find each other by.
std::string newConnectionText(tStatus2& status) {
  const auto [data1, data2, data3, tail] = oskGenerateGUID(&status.code());
  return oskSPrintf("%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", data1, data2, data3, tail[0], tail[1], tail[2],
                    tail[3], tail[4], tail[5], tail[6], tail[7]);
}

}  // namespace

void tMeasurementRuntime::prepare(tStatus2& status) {
  if (status.isFatal()) return;
  if (!_runtime) build(status);
  // Tested again because a failed build leaves no runtime. One kept from an earlier call comes
  // straight here.
  if (_runtime) reserve(status);
}

void tMeasurementRuntime::unprepare(tStatus2& status) {
  if (status.isNotFatal()) _runtime.destroy(status);
}

void tMeasurementRuntime::build(tStatus2& status) {
  if (_caps == nullptr) return _origin.raise(status, kErrorNullPointer);
  _runtime.create(_hostName, status);
  if (status.isFatal()) return;

  // A loop of its own, since buildRuntimeSpecification may need the id of any member, as
  // connectStream does.
  for (const tMember& member : _members)
    member.settings->setRuntimePrimitiveID(_runtime.newPrimitiveID(status), status);
  buildRuntimeSpecification(status);
  for (const tMember& member : _members) {
    _runtime.changes().addPrimitive(*member.settings, member.supervisorClassName, member.environment, status);
  }
  _runtime.applyChanges(status);
  _runtime->link(status);
  // An error from any step since create ends here, so a runtime that could not be linked does not
  // stay behind and the next prepare builds afresh.
  if (status.isFatal()) _runtime.destroy(status);
}

void tMeasurementRuntime::reserve(tStatus2& status) {
  // A runtime that is already reserved is left alone, so prepare and applyChanges can both call
  // this each time.
  if (_runtime->getState(status) == nKTWUL110::kRuntimeLinked) _runtime->reserve(status);
}

void tMeasurementRuntime::enlistStream(const tStream& stream) {
  // Only the address of the settings is kept, so they must live as long as this object uses its
  // members.
  const auto add = [&](tPrimitive& settings, nKTWUL100::tEnvironmentID environment) {
    tStatus2 neverFails;
    _members.push_back({&settings, settings.getSupervisorClassName(neverFails), environment});
  };
  add(stream.userMode, kUserEnvironment);
  add(stream.kernelMode, kKernelEnvironment);
  add(_tap, kKernelEnvironment);
  add(_coordinator, kKernelEnvironment);
  _streamEnd = &stream.userMode;
  if (isLocalHost(_hostName)) return;

  // For another host the relay's two ends join as well, and samples are then fetched from the
  // proxy.
  _members.push_back({&_dispatcher, stream.dispatcherClassName, kUserEnvironment});
  _members.push_back({&_proxy, stream.proxyClassName, nKTWUL100::kNetworkProxyEnvironment});
  _streamEnd = &_proxy;
}

void tMeasurementRuntime::connectTransport(u32 userModeStreamID, tStatus2& status) {
  // The sample width must be in the coordinator by now; connectStream puts it there before it
  // calls this.
  _dmaConfiguration.set(nKTJOX100::tDMAConfigParamBlock::kDeviceWordBytes, _coordinator.bytesPerSample.get(), status);
  _dmaConfiguration.set(nKTJOX100::tDMAConfigParamBlock::kSwapsBytes, false, status);
  _tap.configuration = _dmaConfiguration;
  _tap.device = _coordinator.device = _device;
  _coordinator.tapID = idOf(_tap);

  // Both ends must carry the same text, and each build draws a new one. For a local device neither
  // end is a member, so these values go nowhere.
  _proxy.connectionText = _dispatcher.connectionText = newConnectionText(status);
  _proxy.hostName = _dispatcher.hostName = _hostName;
  _dispatcher.servedStreamID = userModeStreamID;
}

u32 tMeasurementRuntime::idOf(const tPrimitive& primitive) {
  tStatus2 neverFails;
  return primitive.getRuntimePrimitiveID(neverFails);
}

bool tMeasurementRuntime::isPrepared(tStatus2& status) const {
  if (!_runtime) _origin.raise(status, kErrorNullPointer);
  return status.isNotFatal();
}

// Members are matched by address. A primitive that was not enlisted, such as the proxy of a local
// device, is passed over without an error.
void tMeasurementRuntime::update(const tPrimitive& primitive, bool flag, tStatus2& status) {
  for (const tMember& member : _members) {
    if (member.settings == &primitive) _runtime.changes().updatePrimitive(primitive, member.environment, flag, status);
  }
}

void tMeasurementRuntime::applyChanges(tStatus2& status) {
  _runtime.applyChanges(status);
  reserve(status);
  // The framework's code is cleared so that kErrorDeviceBusy takes its place; other errors pass
  // unchanged.
  if (status.getCode() == nKTWUL100::kErrorResourceReserved) _origin.raise(status.clear(), kErrorDeviceBusy);
}

// Needs a runtime and an enlisted stream, as it follows both pointers unchecked.
nKTWUL100::iPrimitiveSupervisor* tMeasurementRuntime::findStream(tStatus2& status) {
  auto* stream = _runtime->getPrimitive(idOf(*_streamEnd), status);
  if (stream == nullptr) _origin.raise(status, kErrorNullPointer);
  return stream;
}

void tMeasurementRuntime::request(u32 code, const tPrimitives& primitives, tStatus2& status) {
  // The loop does not break on an error; it relies on control doing nothing once the status holds
  // one.
  for (const tPrimitive* primitive : primitives) _runtime->control({idOf(*primitive), code}, nullptr, nullptr, status);
}

void tMeasurementRuntime::requestAnyway(u32 code, const tPrimitives& primitives, tStatus2& status) {
  for (const tPrimitive* primitive : primitives) {
    // A list of one and a status of its own for each primitive keep one failure from stopping the
    // rest.
    runAnyway(status, [&](tStatus2& own) { request(code, {primitive}, own); });
  }
}

// The caller passes the eighth, not the period: 125 ms gives 9 x 125 = 1125 ms for a period of
// 1000 ms.
void waitNineEighths(u64 eighth, tTimerTimeUnit unit) {
  constexpr u32 kSteps = 9;
  for (u32 step = 0; step < kSteps; ++step) sleepFor<tTimerEfficient>(eighth, unit);
}

}  // namespace nKTVIBR100
