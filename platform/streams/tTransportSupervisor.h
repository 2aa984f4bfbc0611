#pragma once

#include "platform/framework/iPrimitiveSupervisor.h"
#include "platform/streams/tStreamBuffer.h"

namespace nKTFEN100 {

using nKTWUL100::iPeerLookup;

// A primitive through which others reach a stream's buffer.
class iStreamBufferSource : public nKTKLM100::tBrokerClass<iStreamBufferSource> {
 public:
  // Works before the source's own link, since a runtime may link its primitives in any order.
  virtual std::shared_ptr<tStreamBuffer> findBuffer(iPeerLookup& peers, tStatus2& status) = 0;
};

// Null, with kErrorBadCast, when there is no such primitive or it is no T.
template <class T>
T* findPeerAs(iPeerLookup& peers, u32 primitiveID, tStatus2& status) {
  return nKTKLM100::checkedCast<T>(peers.findPeer(primitiveID), status.code());
}

// The lifecycle of the stream and DMA primitives. They hold nothing in the resource pool, since the controller's
// reservation already keeps other tasks off the subsystem. A step up needs the stage below it, and is ignored once
// taken. A step down is never an error, runs whatever the status holds, and first leaves every stage above.
template <class Settings, class Interface = nKTWUL100::iPrimitiveSupervisor>
class tTransportSupervisor : public Interface {
 public:
  void initialize(const nKTWUL100::iPrimitiveSettings& incoming, nKTWUL100::iRuntimeFacade* /*facade*/,
                  tStatus2& status) final {
    updateSettings(incoming, status);
    ascendTo(kInitialized, status, [&] { onInitialize(status); });
  }

  void updateSettings(const nKTWUL100::iPrimitiveSettings& incoming, tStatus2& status) final {
    if (const auto* own = nKTKLM100::checkedCast<Settings>(&incoming, status.code())) _settings = *own;
    if (status.isNotFatal() && _stage >= kLinked) onNewSettings();
  }

  void link(iPeerLookup& peers, tStatus2& status) final {
    ascendTo(kLinked, status, [&] { onLink(peers, status); });
  }
  void reserve(tStatus2& /*status*/) final {}
  void bind(tStatus2& status) final {
    ascendTo(kBound, status, [&] { onBind(); });
  }
  void unbind(tStatus2& /*status*/) final { descendTo(kLinked); }
  void unreserve(tStatus2& /*status*/) final { descendTo(kLinked); }
  void unlink(tStatus2& /*status*/) final { descendTo(kInitialized); }

  void control(u32 code, nKTWUL100::iControlParameterBlock* /*in*/, nKTWUL100::iControlParameterBlock* /*out*/,
               tStatus2& status) final {
    switch (code) {
      case nKTWUL100::kControlCommit:
        return ascendTo(kCommitted, status, [&] { onCommit(status); });
      case nKTWUL100::kControlStart:
        return ascendTo(kStarted, status, [&] { onStart(status); });
      case nKTWUL100::kControlStop:
        return descendTo(kCommitted);
      case nKTWUL100::kControlUncommit:
        return uncommit();
      default:
        return kOrigin.raise(status, kErrorBadArgument);
    }
  }

  void notify(u32 /*value*/) final {}

  void cleanup(tStatus2& /*status*/) final {
    if (_stage >= kBound) onCleanup();
    uncommit();
  }

 protected:
  static constexpr nKTZEK100::tOrigin kOrigin{"streams", "tTransportSupervisor"};

  virtual void onInitialize(tStatus2& /*status*/) {}
  virtual void onLink(iPeerLookup& /*peers*/, tStatus2& /*status*/) {}
  virtual void onBind() {}
  virtual void onCommit(tStatus2& /*status*/) {}
  virtual void onStart(tStatus2& /*status*/) {}
  virtual void onStop() {}
  // Also when only linked or bound, so that what was written for a commit that never came is let go.
  virtual void onUncommit() {}
  virtual void onUnlink() {}
  // Only while linked.
  virtual void onNewSettings() {}
  // Only while bound, before the stop.
  virtual void onCleanup() {}

  Settings _settings;

 private:
  enum tStage { kCreated, kInitialized, kLinked, kBound, kCommitted, kStarted };

  template <class Step>
  void ascendTo(tStage stage, tStatus2& status, Step step) {
    if (status.isFatal() || _stage >= stage) return;
    if (_stage != stage - 1) return kOrigin.raise(status, kErrorNotAllowedNow);
    step();
    if (status.isNotFatal()) _stage = stage;
  }

  void descendTo(tStage stage) {
    for (; _stage > stage; _stage = static_cast<tStage>(_stage - 1)) {
      if (_stage == kStarted) onStop();
      if (_stage == kCommitted) onUncommit();
      if (_stage == kLinked) onUnlink();
    }
  }

  void uncommit() {
    if (_stage == kLinked || _stage == kBound) onUncommit();
    descendTo(kBound);
  }

  tStage _stage = kCreated;
};

}  // namespace nKTFEN100
