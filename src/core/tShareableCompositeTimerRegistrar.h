#pragma once

#include "core/iCompositeTimerTimeout.h"

namespace nKTVIBR100 {

// The process-wide directory through which unrelated objects share composite timers. It owns none of them. Only the
// entry point opens and closes it; any thread may call the rest.
class ZIDERAV_API tShareableCompositeTimerRegistrar {
 public:
  static void open(tStatus2& status);
  // The entries stay.
  static void close(tStatus2& status);

  static void registerTimer(const tTimerIdentifier& id, iCompositeTimerTimeout* timer, tStatus2& status);
  static void unregisterTimer(const tTimerIdentifier& id, tStatus2& status);
  static bool isRegistered(const tTimerIdentifier& id, tStatus2& status);
  static iCompositeTimerTimeout* findTimer(const tTimerIdentifier& id, tStatus2& status);
};

}  // namespace nKTVIBR100
