#pragma once

#include "core/common.h"
#include "topography/boards.h"
#include "topography/tTables.h"

namespace nKTVIBR100 {

// A topography has no state: the routing library creates one by name only to ask for the tables.
template <class Self, nTopography::tDescription (*describe)()>
class tTopographyOf : public tBrokerClass<Self, nKTWEG210::iTopography> {
 public:
  // Built at the first call, so a host pays only for the boards that it has.
  static const nTopography::tTables& getTables() {
    static const nTopography::tTables tables(describe());
    return tables;
  }

  const nKTWEG210::tTopographyDescriptor* getDescriptor(tStatus2& /*status*/) const override {
    return &getTables().getDescriptor();
  }
  nKTKLM100::iCloneable* clone(i32& status) const override {
    return isFatal(status) ? nullptr : make<Self>(&status).release();
  }
  void writeExternal(nKTKLM100::iObjectWriter& /*writer*/, i32& /*status*/) const override {}
  void readExternal(nKTKLM100::iObjectReader& /*reader*/, i32& /*status*/) override {}
};

}  // namespace nKTVIBR100

namespace nPCIQenA {
struct tTopography final : nKTVIBR100::tTopographyOf<tTopography, nKTVIBR100::nTopography::describePCIQenA> {
  static constexpr const char* kClassName = "nPCIQenA::tTopography";
};
}  // namespace nPCIQenA

namespace nPXIQenA {
struct tTopography final : nKTVIBR100::tTopographyOf<tTopography, nKTVIBR100::nTopography::describePXIQenA> {
  static constexpr const char* kClassName = "nPXIQenA::tTopography";
};
}  // namespace nPXIQenA

namespace nPXI_QenA_FPGA {
struct tTopography final : nKTVIBR100::tTopographyOf<tTopography, nKTVIBR100::nTopography::describeQenAFPGA> {
  static constexpr const char* kClassName = "nPXI_QenA_FPGA::tTopography";
};
}  // namespace nPXI_QenA_FPGA

namespace nPXILarx {
struct tTopography final : nKTVIBR100::tTopographyOf<tTopography, nKTVIBR100::nTopography::describePXILarx> {
  static constexpr const char* kClassName = "nPXILarx::tTopography";
};
}  // namespace nPXILarx

namespace nPXI_Larx_FPGA {
struct tTopography final : nKTVIBR100::tTopographyOf<tTopography, nKTVIBR100::nTopography::describeLarxFPGA> {
  static constexpr const char* kClassName = "nPXI_Larx_FPGA::tTopography";
};
}  // namespace nPXI_Larx_FPGA
