#pragma once

#include "core/controlCodes.h"
#include "primitives/larx/tDDSLarx.h"

namespace nKTVIBR100 {

// The input block of kDividerProgram.
struct tDividerRequest {
  static constexpr std::size_t kSize = sizeof(u32) + 3 * sizeof(u8);

  u32 divider = 0;
  bool writeRegister56 = false;
  bool syncAllowed = false;
  bool synchronise = false;

  static tDividerRequest readFrom(iControlParameterBlock& block, tStatus2& status);
  void writeTo(iControlParameterBlock& block, tStatus2& status) const;
};

// Divides the synthesizer's clock by a power of two, and can restart the board's clocks in step with other boards.
// The input's and the output's divider differ in their register and in how they wait.
class tDividerLarx {
 public:
  void setDDS(tDDSLarx* dds, tStatus2& status);
  void clearDDS() { _dds = nullptr; }

  void program(const tDividerRequest& request, u32 register56Divisor, tStatus2& status);
  void unsynchronise(tStatus2& status);

 protected:
  using tSetter = void (tRegMapHelperLarx::*)(u32 divisor, tStatus2& status);

  // The line is the one by which this divider's refusal of a register 56 divisor of 1 is known.
  tDividerLarx(tRegMapHelperLarx& helper, tSetter setDivider, u32 initialDivider, const tOrigin& origin,
               i32 refusalLine, tStatus2& status);
  ~tDividerLarx() = default;

  // Whether the divider has changed since this was last asked.
  bool takeDividerChange() { return std::exchange(_hasDividerChanged, false); }

  tRegMapHelperLarx& _helper;
  const tOrigin _origin;

 private:
  // After the synchronisation pulse; after the synthesizer has left its park word; and when there is neither.
  virtual void waitForSync(tStatus2& status) = 0;
  virtual void settleAfterSync(tStatus2& status) = 0;
  virtual void settleWithoutSync(tStatus2& /*status*/) {}

  void synchronise(bool isAllowed, tStatus2& status);
  void selectSyncMode(u32 mode, tStatus2& status);

  const tSetter _setDivider;
  const i32 _refusalLine;
  u32 _currentDivider;
  bool _hasDividerChanged = false;
  tDDSLarx* _dds = nullptr;
};

// The arbitrator commits a divider with kDividerProgram, so there is no tracker. Self supplies kMissingDDSCode, for a
// link that finds no synthesizer.
template <class Self, class Settings, class Divider>
class tDividerSupervisor : public tSupervisorOf<Self, Settings, Divider> {
 public:
  static constexpr tSupervisorTraits kTraits{.intake = tIntake::kMerge, .steps = tSteps::kUntracked};

  void cleanup(tStatus2& status) override {
    if (_isProgrammed) this->control(kControlUncommit, nullptr, nullptr, status);
  }

 protected:
  void onLink(iPeerLookup& peers, tStatus2& status) override {
    _dds = this->template findPeer<tDDSLarxPrimitiveSupervisor>(peers, this->settings().ddsPrimitiveID.get(),
                                                                Self::kMissingDDSCode, status);
  }
  void onUnlink() override { _dds = nullptr; }
  void onBind(tStatus2& status) override {
    if (this->require(_dds, kErrorIllegalTransition, status)) this->hardware().setDDS(_dds->getHardware(), status);
  }
  // The divider stays with the board, so it must not stay in step with other boards once its holder has let go of it,
  // whatever order the task is taken down in: it does first what a cleanup would.
  void onUnbind() override {
    letGo();
    this->hardware().clearDDS();
  }
  // For the destructor of Self, when Self's own cleanup can still run.
  void letGo() {
    tStatus2 dropped;
    if (this->getHardware() != nullptr) this->cleanup(dropped);
  }

  void onCommand(u32 code, iControlParameterBlock* in, iControlParameterBlock* /*out*/, tStatus2& status) override {
    if (code == kControlUncommit && holdsDivider(status)) {
      this->hardware().unsynchronise(status);
      _isProgrammed = false;
    } else if (code == kDividerProgram && holdsDivider(status) && this->require(in, kErrorNullPointer, status)) {
      const auto request = tDividerRequest::readFrom(*in, status);
      this->hardware().program(request, this->settings().register56Divisor.get(), status);
      // Even after a failure, which may have come half way through a synchronisation.
      _isProgrammed = true;
    }
  }

  bool holdsDivider(tStatus2& status) const { return this->require(this->getHardware(), kErrorNullPointer, status); }

 private:
  tDDSLarxPrimitiveSupervisor* _dds = nullptr;
  bool _isProgrammed = false;
};

}  // namespace nKTVIBR100
