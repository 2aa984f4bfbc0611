#pragma once

#include "platform/dma/iDMATransferCoordinator.h"
#include "primitives/tSupervisorOf.h"

namespace nKTVIBR100 {

// Wires a tController to its event generator and its DMA transfer coordinator. Self supplies the codes for a link that
// finds no event generator, kMissingGeneratorCode, and for a bind without a link, kUnlinkedCode.
template <class Self, class Settings, class Controller, class GeneratorSupervisor>
class tControllerSupervisor : public tSupervisorOf<Self, Settings, Controller> {
 public:
  // What is left of the task may be gone already: the controller that the release stops must not report to it.
  ~tControllerSupervisor() override {
    if (this->getHardware() != nullptr) this->hardware().clearEventGenerator();
  }

 protected:
  bool isBound() const { return this->getHardware() != nullptr && this->hardware().isBound(); }

  void commitForced(tStatus2& status) {
    if (!isBound()) return this->_origin.raise(status, kErrorNullPointer);
    this->hardware().forceCommit(status);
    this->stepToCommitted(status);
  }

  void onBind(tStatus2& status) override {
    // The coordinator is the last that a link finds; the generator came before it.
    if (!this->require(_coordinator, Self::kUnlinkedCode, status) || _generator == nullptr) return;
    this->hardware().setEventGenerator(_generator->getEventGenerator(), status);
    this->hardware().setDMATransferCoordinator(_coordinator->getTransferCoordinator(status), status);
  }

  GeneratorSupervisor* _generator = nullptr;

 private:
  void onLink(iPeerLookup& peers, tStatus2& status) final {
    _generator = this->template findPeer<GeneratorSupervisor>(peers, this->settings().eventGeneratorPrimitiveID.get(),
                                                              Self::kMissingGeneratorCode, status);
    _coordinator = this->template findPeer<nKTJOX100::iDMATransferCoordinatorSupervisor>(
        peers, this->settings().dmaTransferCoordinatorPrimitiveID.get(), kErrorUnexpected, status);
  }

  void onUnlink() final {
    _generator = nullptr;
    _coordinator = nullptr;
  }

  void onUnbind() final { this->hardware().clearEventGenerator(); }
  void onStart(tStatus2& status) final { this->hardware().start(status); }
  void onUncommit(tStatus2& status) final { this->hardware().uncommit(status); }

  nKTJOX100::iDMATransferCoordinatorSupervisor* _coordinator = nullptr;
};

}  // namespace nKTVIBR100
