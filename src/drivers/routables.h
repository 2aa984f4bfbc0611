#pragma once

#include <optional>
#include <vector>

#include "platform/routing/iRoutableResource.h"
#include "primitives/shared/tAIController.h"
#include "regmap/tRegMap.h"

// The objects through which the routing library programs a device. None owns what it points to.

namespace nKTVIBR100 {

using nKTWEG210::iRoutableResource;

class tPassiveRoutableResource final : public iRoutableResource {
 public:
  void setAttribute(u32 /*identifier*/, u32 /*value*/, tStatus2& /*status*/) override {}
  void commit(tStatus2& /*status*/) override {}
};

// Writes each attribute straight into its register field. The one exception is the field that synchronises the sample
// clock: the DDS has to choose the moment for that, so it only gets told.
template <class DDS, void (DDS::*kTellDDS)(bool), tFieldID kSynchronisation>
class tRoutableRegMap final : public iRoutableResource {
 public:
  tRoutableRegMap(tRegMap& map, DDS& dds) : _map(map), _dds(dds) {}

  void setAttribute(u32 identifier, u32 value, tStatus2& status) override {
    if (status.isFatal()) return;
    if (identifier == kSynchronisation.encode()) return (_dds.*kTellDDS)(value == 1);
    _map.setRouteField(identifier, value, &status, /*force=*/false);
  }
  void commit(tStatus2& /*status*/) override {}

 private:
  tRegMap& _map;
  DDS& _dds;
};

// Remembers the routes of a controller's signals, and hands the changed ones over at commit.
class tRoutableAttributeCache : public iRoutableResource {
 public:
  void setAttribute(u32 identifier, u32 value, tStatus2& status) final;
  void commit(tStatus2& status) final;

 protected:
  // The slot starts with the values that the route has now.
  void addSlot(tSignalRoute& route, u32 sourceIdentifier, std::optional<u32> polarityIdentifier);

 private:
  struct tSlot {
    tSignalRoute* route;
    u32 sourceIdentifier;
    std::optional<u32> polarityIdentifier;
    tSignalRoute cached;
    bool isDirty;
  };

  std::vector<tSlot> _slots;
};

class tRoutableAttributeCacheA final : public tRoutableAttributeCache {
 public:
  explicit tRoutableAttributeCacheA(tAIController& controller);
};

}  // namespace nKTVIBR100
