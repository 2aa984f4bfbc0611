#pragma once

#include "platform/framework/tPrimitiveSettings.h"

namespace nKTFEN100 {

using nKTWUL100::kNoPrimitiveID;
using nKTWUL100::tSetting;
using nKTZEK100::tStatus2;

// The base of the stream and DMA settings. They reach their supervisor as a clone and never leave the process.
template <class Self>
class PLATFORM_API tClonedSettings : public nKTKLM100::tBrokerClass<Self, nKTWUL100::tPrimitiveSettings> {
 public:
  std::string getSupervisorClassName(tStatus2& /*status*/) const override { return Self::kSupervisorClassName; }

  nKTKLM100::iCloneable* clone(i32& status) const override {
    return isFatal(status) ? nullptr : make<Self>(&status, static_cast<const Self&>(*this)).release();
  }

  void writeExternal(nKTKLM100::iObjectWriter& /*writer*/, i32& status) const override { refuse(status); }
  void readExternal(nKTKLM100::iObjectReader& /*reader*/, i32& status) override { refuse(status); }

 private:
  static void refuse(i32& status) { storeCode(&status, kErrorNotAllowedNow); }
};

}  // namespace nKTFEN100
