#include "platform/dma/dmaChannels.h"
#include "platform/dma/dmaSettings.h"
#include "platform/dma/iDMATransferCoordinator.h"
#include "platform/streams/tTransportSupervisor.h"

namespace nKTJOX100 {
namespace {

using nKTFEN100::findPeerAs;
using nKTFEN100::tStreamBuffer;
using nKTFEN100::tTransportSupervisor;
using nKTKLM100::tBrokerClass;
using nKTWUL100::iPeerLookup;

constexpr nKTZEK100::tOrigin kDMAOrigin{"dma", "dmaSupervisors"};

class tTap final : public tBrokerClass<tTap, tTransportSupervisor<tDMATapPrimitiveSettings>> {
 public:
  static constexpr const char* kClassName = tDMATapPrimitiveSettings::kSupervisorClassName;

  ~tTap() override { onStop(); }

  // Takes effect at the next start.
  void feed(std::shared_ptr<tStreamBuffer> buffer) { _next = std::move(buffer); }

 private:
  void onStart(tStatus2& status) override {
    if (!_next) return kDMAOrigin.raise(status, nKTFEN100::kErrorStreamNotConnected);
    openChannel(_settings.device.get(), _next, status);
    if (status.isNotFatal()) _open = _next;
  }

  void onStop() override {
    if (_open) closeChannel(*std::exchange(_open, nullptr));
  }

  void onUnlink() override { _next.reset(); }

  std::shared_ptr<tStreamBuffer> _next;
  std::shared_ptr<tStreamBuffer> _open;
};

class tCoordinator final
    : public tBrokerClass<tCoordinator, tTransportSupervisor<tDMATransferCoordinatorPrimitiveSettings,
                                                             iDMATransferCoordinatorSupervisor>>,
      private iDMATransferCoordinator {
 public:
  static constexpr const char* kClassName = tDMATransferCoordinatorPrimitiveSettings::kSupervisorClassName;

  iDMATransferCoordinator* getTransferCoordinator(tStatus2& status) override {
    return status.isFatal() ? nullptr : this;
  }

 private:
  void reportCompletion(const tStatus2& outcome, tStatus2& /*status*/) override {
    const std::lock_guard lock(_mutex);
    if (_buffer) _buffer->finish(outcome);
  }

  void onLink(iPeerLookup& peers, tStatus2& status) override {
    auto* tap = findPeerAs<tTap>(peers, _settings.tapID.get(), status);
    auto* stream = findPeerAs<nKTFEN100::iStreamBufferSource>(peers, _settings.kernelStreamID.get(), status);
    if (status.isFatal()) return;
    const auto buffer = stream->findBuffer(peers, status);
    if (!buffer || _settings.direction.get() != (buffer->isOutput() ? kTransferOutput : kTransferInput)) {
      return kDMAOrigin.raise(status, kErrorBadArgument);
    }
    tap->feed(buffer);
    const std::lock_guard lock(_mutex);
    _buffer = buffer;
  }

  void onUnlink() override {
    const std::lock_guard lock(_mutex);
    _buffer.reset();
  }

  std::mutex _mutex;
  std::shared_ptr<tStreamBuffer> _buffer;
};

const nKTKLM100::tRegistration<tTap> tapRegistration;
const nKTKLM100::tRegistration<tCoordinator> coordinatorRegistration;

}  // namespace
}  // namespace nKTJOX100
