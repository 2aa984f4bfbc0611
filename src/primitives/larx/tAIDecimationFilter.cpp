#include "primitives/larx/tAIDecimationFilter.h"

#include "core/tModuleStatic.h"
#include "primitives/tSupervisorOf.h"

namespace nKTVIBR100 {
namespace {

class tAIDecimationFilterPrimitiveSupervisor final
    : public tSupervisorOf<tAIDecimationFilterPrimitiveSupervisor, tAIDecimationFilterPrimitiveSettings,
                           tAIDecimationFilter> {
 public:
  static constexpr tSupervisorTraits kTraits{.restartsOnInitialize = true};

 private:
  void onCommit(tStatus2& status) override { hardware().commit(status); }
};

tRegistered<tAIDecimationFilterPrimitiveSupervisor> registration;

}  // namespace
}  // namespace nKTVIBR100
