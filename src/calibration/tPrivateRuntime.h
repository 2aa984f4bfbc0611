#pragma once

#include <vector>

#include "core/common.h"
#include "platform/framework/iRuntime.h"

namespace nKTVIBR100 {

// A runtime that the module builds for its own use, with its change list and the primitive ids drawn from it.
class tPrivateRuntime {
 public:
  ~tPrivateRuntime();

  // Makes both the runtime and the change list, or neither.
  void create(const std::string& hostName, tStatus2& status);
  // Takes it down from any state, whatever the status holds.
  void destroy(tStatus2& status);
  explicit operator bool() const { return _runtime != nullptr; }

  // The rest needs it created.
  nKTWUL110::iRuntime* operator->() { return _runtime.get(); }
  nKTWUL100::iRuntimeSpecificationChangeList& changes() { return *_changeList; }
  u32 newPrimitiveID(tStatus2& status);
  // Leaves the change list empty, also after a failure.
  void applyChanges(tStatus2& status);

 private:
  std::unique_ptr<nKTWUL110::iRuntime> _runtime;
  std::unique_ptr<nKTWUL100::iRuntimeSpecificationChangeList> _changeList;
  std::vector<u32> _primitiveIDs;
};

}  // namespace nKTVIBR100
