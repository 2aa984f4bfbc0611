#pragma once

#include <optional>

#include "core/iSupervisorStateTracker.h"
#include "platform/framework/iPrimitiveSupervisor.h"
#include "platform/framework/tResourcePool.h"

namespace nKTVIBR100 {

using nKTWUL100::iControlParameterBlock;
using nKTWUL100::iPeerLookup;
using nKTWUL100::iPrimitiveSupervisor;
using nKTWUL100::kControlCommit;
using nKTWUL100::kControlStart;
using nKTWUL100::kControlStop;
using nKTWUL100::kControlUncommit;

// Whether new settings replace the old as a whole, or only where their flags are set. The last merges all but the
// resource identifier, which it takes as it comes, set or not.
enum class tIntake { kCopy, kMerge, kMergeExceptIdentifier };

// Which of the four common control codes move the state tracker. Any other code is a command.
enum class tSteps {
  kAll,                // stop and uncommit step down even after a failure
  kAllPlainUncommit,   // uncommit steps down only after a success
  kCommitAndUncommit,  // likewise, and the primitive is never started
  kUntracked,          // there is no tracker at all
};

// How a supervisor differs from the usual.
struct tSupervisorTraits {
  tIntake intake = tIntake::kCopy;
  tSteps steps = tSteps::kAll;
  // An initialize in state 1 starts over from state 0 instead of being refused; one in a later state is refused.
  bool restartsOnInitialize = false;
  i32 wrongSettingsCode = nKTKLM100::kErrorBadCast;
};

// Those of most supervisors on the output side.
constexpr tSupervisorTraits kOutputSupervisorTraits{.restartsOnInitialize = true,
                                                    .wrongSettingsCode = kErrorUnexpected};

// The life cycle that all supervisors share. Every operation but notify and cleanup does nothing when the status
// already holds an error, and each steps only from its own state. All but initialize do their work first and then move
// the tracker, so one that comes in the wrong state still acts before it reports kErrorIllegalTransition, though a
// reserve then gives back what it took. A bind, commit, start, stop, uncommit or unbind does so only while the
// supervisor holds its hardware object, or has none to hold: before a reserve, and after an unreserve or a failed one,
// it only refuses. An unbind also leaves a committed object its peers, which it needs to stop. A hardware object that
// is released while it runs or is armed is stopped and disarmed first. Derive from it through tSupervisorOf.
class tSupervisorFrame : public tBrokerClass<tSupervisorFrame, iPrimitiveSupervisor> {
 public:
  // Steps from 0, or from 1 as well where each initialize starts afresh. A refused one leaves the settings, the tracker
  // and the facade as they were.
  void initialize(const nKTWUL100::iPrimitiveSettings& settings, nKTWUL100::iRuntimeFacade* facade,
                  tStatus2& status) override;
  void link(iPeerLookup& peers, tStatus2& status) final;
  void reserve(tStatus2& status) final;
  void bind(tStatus2& status) final;
  // The framework hands each step back a status of its own, so that one that failed does not hold back the next.
  void unbind(tStatus2& status) final;
  void unreserve(tStatus2& status) final;
  void unlink(tStatus2& status) final;
  void control(u32 code, iControlParameterBlock* in, iControlParameterBlock* out, tStatus2& status) override;
  void notify(u32 /*value*/) override {}
  void cleanup(tStatus2& status) override;

  // How far the primitive has come, from 0 created to 6 started; 0 as well before there is a tracker, and always for a
  // supervisor that keeps none.
  u32 getState() const;

 protected:
  tSupervisorFrame(const tSupervisorTraits& traits, const tOrigin& origin) : _traits(traits), _origin(origin) {}

  // What a supervisor adds. Those from onBind to onUncommit are called only while it holds its hardware object.
  virtual void onInitialize(tStatus2& /*status*/) {}
  virtual void onLink(iPeerLookup& /*peers*/, tStatus2& /*status*/) {}
  virtual void onUnlink() {}
  virtual void onBind(tStatus2& /*status*/) {}
  // Takes back all that onBind gave the hardware object, whether or not that has happened.
  virtual void onUnbind() {}
  virtual void onCommit(tStatus2& /*status*/) {}
  virtual void onStart(tStatus2& /*status*/) {}
  virtual void onStop(tStatus2& /*status*/) {}
  virtual void onUncommit(tStatus2& /*status*/) {}
  // Comes in any state, and either block may be null.
  virtual void onCommand(u32 /*code*/, iControlParameterBlock* /*in*/, iControlParameterBlock* /*out*/,
                         tStatus2& /*status*/) {}

  // For tSupervisorOf. A supervisor without a hardware object reserves nothing and lacks nothing. The release stops
  // and disarms the object first if it needs it, as restHardware does; that needs the peers of a bound object.
  virtual void acquireHardware(tStatus2& /*status*/) {}
  virtual void restHardware() {}
  virtual void releaseHardware() {}
  virtual bool lacksHardware() const { return false; }
  nKTWUL100::iLeafResourcePool* reserveResource(const nKTWUL100::tGeneralIdentifier& identifier, tStatus2& status);
  void releaseResource();

  // The peer with this runtime primitive identifier; null, with the code or kErrorBadCast, if it is missing or no Peer.
  template <class Peer>
  Peer* findPeer(iPeerLookup& peers, u32 primitiveID, i32 codeIfMissing, tStatus2& status) const {
    iPrimitiveSupervisor* peer = peers.findPeer(primitiveID);
    if (peer == nullptr) _origin.raise(status, codeIfMissing);
    return checkedCast<Peer>(peer, status.code());
  }

  // False, with the code, when what a request needs is not there. Also false after an error.
  bool require(const void* needed, i32 codeIfMissing, tStatus2& status, i32 line = __builtin_LINE()) const {
    if (needed == nullptr) _origin.raise(status, codeIfMissing, line);
    return status.isNotFatal();
  }

  // For a command that stands in for a commit.
  void stepToCommitted(tStatus2& status);
  bool isCommitted() const { return _tracker && _tracker->isAtLeast5(); }

  const tSupervisorTraits _traits;
  const tOrigin _origin;

 private:
  using tTransition = void (iSupervisorStateTracker::*)(tStatus2&);
  using tQuery = bool (iSupervisorStateTracker::*)() const;

  void step(tTransition transition, tStatus2& status);
  // Each operation starts from its own state `from`: the tracker alone would also take a commit from started back to
  // committed, or a stop from bound up to committed.
  void actAndStep(void (tSupervisorFrame::*action)(tStatus2&), u32 from, tQuery isLegal, tTransition transition,
                  tStatus2& status);
  void stepFrom(u32 from, tQuery isLegal, tTransition transition, tStatus2& status);

  // Holds the reservations of a supervisor that was given no runtime facade. The pool takes a null holder for the
  // driver, which it never asks to let go, so the supervisor would keep its hardware object after the driver has
  // destroyed it. This one lets go as a runtime does when it is evicted.
  class tOwnHolder final : public nKTWUL100::iRuntimeFacade {
   public:
    explicit tOwnHolder(tSupervisorFrame& frame) : _frame(frame) {}
    void joinDevice(const nKTKLM100::tGUID& /*device*/, tStatus2& /*status*/) override {}
    void evict() override;

   private:
    tSupervisorFrame& _frame;
  };
  nKTWUL100::iRuntimeFacade* holder() { return _facade != nullptr ? _facade : &_ownHolder; }

  nKTWUL100::iRuntimeFacade* _facade = nullptr;
  tOwnHolder _ownHolder{*this};
  // Made on first use, where a failure can be reported.
  std::unique_ptr<iSupervisorStateTracker> _tracker;
  // As it was reserved: the settings may name another resource by the time it is released.
  std::optional<nKTWUL100::tGeneralIdentifier> _reservation;
};

}  // namespace nKTVIBR100
