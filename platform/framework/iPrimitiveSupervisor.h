#pragma once

#include "platform/broker/tGUID.h"
#include "platform/framework/controlBlocks.h"
#include "platform/framework/tPrimitiveSettings.h"

namespace nKTWUL100 {

// The control codes that every primitive shares. A primitive's own commands start at 256.
constexpr u32 kControlCommit = 1;
constexpr u32 kControlStart = 2;
constexpr u32 kControlStop = 3;
constexpr u32 kControlUncommit = 4;

class iPrimitiveSupervisor;

// A runtime as the holder of reservations. Supervisors only hand it on to the resource pool, which makes the calls.
class PLATFORM_API iRuntimeFacade {
 public:
  // The runtime is about to reserve something of this device.
  virtual void joinDevice(const nKTKLM100::tGUID& device, tStatus2& status) = 0;
  // Something that the runtime holds is about to go: it must let go of everything.
  virtual void evict() = 0;

 protected:
  ~iRuntimeFacade() = default;
};

// How a supervisor finds its peers. They stay valid until it is unlinked.
class PLATFORM_API iPeerLookup {
 public:
  // Null when the runtime has no such primitive; the caller chooses the error.
  virtual iPrimitiveSupervisor* findPeer(u32 primitiveID) = 0;

 protected:
  ~iPeerLookup() = default;
};

// One primitive of a runtime. The runtime takes all its primitives through each step before any takes the next: link,
// reserve, bind, and back through cleanup, unbind, unreserve, unlink. Each step back gets a clean status. Calls for one
// device never overlap, except notify, which may come from any thread at any time.
class PLATFORM_API iPrimitiveSupervisor : public nKTKLM100::tBrokerClass<iPrimitiveSupervisor> {
 public:
  // The settings are only lent for the call.
  virtual void initialize(const iPrimitiveSettings& settings, iRuntimeFacade* facade, tStatus2& status) = 0;
  virtual void updateSettings(const iPrimitiveSettings& settings, tStatus2& status) = 0;
  virtual void link(iPeerLookup& peers, tStatus2& status) = 0;
  // One that fails must leave nothing reserved.
  virtual void reserve(tStatus2& status) = 0;
  virtual void bind(tStatus2& status) = 0;
  // Also follows a bind that failed.
  virtual void unbind(tStatus2& status) = 0;
  virtual void unreserve(tStatus2& status) = 0;
  virtual void unlink(tStatus2& status) = 0;
  virtual void control(u32 code, iControlParameterBlock* in, iControlParameterBlock* out, tStatus2& status) = 0;
  virtual void notify(u32 value) = 0;
  // Stops and uncommits whatever is still started or committed.
  virtual void cleanup(tStatus2& status) = 0;
};

}  // namespace nKTWUL100
