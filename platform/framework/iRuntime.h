#pragma once

#include <span>
#include <string>

#include "platform/framework/iPrimitiveSupervisor.h"
#include "platform/framework/statusCodes.h"

namespace nKTWUL100 {

// Where a primitive is meant to run. On this platform they all run in the caller's process.
struct tEnvironmentID {
  u32 kind;
  u32 value;

  bool operator==(const tEnvironmentID&) const = default;
};

constexpr tEnvironmentID kUserEnvironment{1, 0};
constexpr tEnvironmentID kKernelEnvironment{2, 0};
constexpr tEnvironmentID kNetworkProxyEnvironment{1, 10};

struct tRuntimePrimitiveRequest {
  u32 primitiveID;
  u32 code;
};

// Changes to a runtime, in order. It keeps a clone of the settings as they are at the call. For one thread at a time.
class PLATFORM_API iRuntimeSpecificationChangeList : public tHeapObject {
 public:
  struct tChange {
    std::unique_ptr<iPrimitiveSettings> settings;
    bool isNew;
    std::string supervisorClassName;
  };

  virtual ~iRuntimeSpecificationChangeList() = default;
  virtual void addPrimitive(const iPrimitiveSettings& settings, const std::string& supervisorClassName,
                            const tEnvironmentID& environment, tStatus2& status) = 0;
  // The flag makes no difference on this platform.
  virtual void updatePrimitive(const iPrimitiveSettings& settings, const tEnvironmentID& environment, bool flag,
                               tStatus2& status) = 0;
  // Runs whatever the status holds.
  virtual void clear(tStatus2& status) = 0;
  virtual std::span<const tChange> getChanges() const = 0;
};

class PLATFORM_API tRuntimeSpecificationChangeListFactory {
 public:
  static std::unique_ptr<iRuntimeSpecificationChangeList> createChangeList(tStatus2& status);
  // The same as dropping the pointer.
  static void destroyChangeList(std::unique_ptr<iRuntimeSpecificationChangeList>& changeList, tStatus2& /*status*/) {
    changeList.reset();
  }
};

}  // namespace nKTWUL100

namespace nKTWUL110 {

using nKTZEK100::tStatus2;

enum tRuntimeState : u32 {
  kRuntimeUnlinked = 1,
  kRuntimeLinked = 2,
  kRuntimeReserved = 4,
  // Still linked, but a resource was taken from it. Requests give kErrorResourceGone until it is unlinked.
  kRuntimeEvicted = 0xFFFFFFFF,
};

// The primitives of one task on one device. A call in the wrong state gives kErrorNotAllowedNow, an unknown primitive
// kErrorBadArgument. One thread builds and reserves it; from then on any ordinary thread may call. Destroying it takes
// it down from whatever state it is in.
class PLATFORM_API iRuntime : public tHeapObject {
 public:
  virtual ~iRuntime() = default;

  // Valid as long as the runtime. Null, without an error, when there is no such primitive.
  virtual nKTWUL100::iPrimitiveSupervisor* getPrimitive(u32 primitiveID, tStatus2& status) = 0;
  // Stops at the first change that fails. Primitives can be added only while unlinked, and updated at any time.
  virtual void applyChangeList(const nKTWUL100::iRuntimeSpecificationChangeList& changeList, tStatus2& status) = 0;

  // These two undo their work when they fail. Every primitive is reserved before any is bound.
  virtual void link(tStatus2& status) = 0;
  virtual void reserve(tStatus2& status) = 0;
  // These two run whatever the status holds and whatever the state, and first stop what is still running.
  virtual void unreserve(tStatus2& status) = 0;
  virtual void unlink(tStatus2& status) = 0;

  // These two need a reserved runtime.
  virtual void control(const nKTWUL100::tRuntimePrimitiveRequest& request, nKTWUL100::iControlParameterBlock* in,
                       nKTWUL100::iControlParameterBlock* out, tStatus2& status) = 0;
  // From any thread, also while a request is waiting.
  virtual void notify(u32 primitiveID, u32 value, tStatus2& status) = 0;
  // Answers whatever the status holds.
  virtual tRuntimeState getState(tStatus2& status) = 0;
  // Returns once every earlier request has been carried out.
  virtual void synchronize(tStatus2& status) = 0;

  // The lowest that is free; kNoPrimitiveID when the status holds an error.
  virtual u32 newPrimitiveID(tStatus2& status) = 0;
  // An identifier that a primitive carries is not handed out again.
  virtual void releasePrimitiveID(u32 primitiveID, tStatus2& status) = 0;
};

class PLATFORM_API tRuntimeFactory {
 public:
  // There is no network transport: the runtime lives in this process, whatever the host.
  static std::unique_ptr<iRuntime> createRuntime(const std::string& hostName, tStatus2& status);
  // The same as dropping the pointer, but a failure of the take-down is reported.
  static void destroyRuntime(std::unique_ptr<iRuntime>& runtime, tStatus2& status);
};

}  // namespace nKTWUL110
