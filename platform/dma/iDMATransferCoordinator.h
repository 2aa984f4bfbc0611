#pragma once

#include "platform/framework/iPrimitiveSupervisor.h"

namespace nKTJOX100 {

class PLATFORM_API iDMATransferCoordinator {
 public:
  // A controller's word that the transfer has ended, well or with the error in the outcome; the first error stays.
  // It counts whatever the status holds, and the two may be one object. From any thread or a deferred service.
  virtual void reportCompletion(const nKTZEK100::tStatus2& outcome, nKTZEK100::tStatus2& status) = 0;

 protected:
  ~iDMATransferCoordinator() = default;
};

class PLATFORM_API iDMATransferCoordinatorSupervisor
    : public nKTKLM100::tBrokerClass<iDMATransferCoordinatorSupervisor, nKTWUL100::iPrimitiveSupervisor> {
 public:
  // Good as long as the supervisor. Null when the status holds an error.
  virtual iDMATransferCoordinator* getTransferCoordinator(nKTZEK100::tStatus2& status) = 0;
};

}  // namespace nKTJOX100
