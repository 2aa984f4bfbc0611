#pragma once

#include "core/iEventGenerator.h"
#include "platform/dma/iDMATransferCoordinator.h"
#include "primitives/shared/observerSpecifications.h"
#include "timing/tTKRHelper.h"

namespace nKTVIBR100 {

// Where one of the timing controller's inputs comes from. Routes set it, and the controller's commit programs it.
struct tSignalRoute {
  u32 source = 0;
  u32 polarity = 0;
};

// What the AI and the AO controller share: they refuse to run on a bad calibration, listen to their event generator,
// and tell the DMA transfer coordinator how a transfer ended.
template <class CompletionSpecification>
class tController : public iErrorObserver, public iTransferCompleteObserver {
 public:
  void setEventGenerator(iEventGenerator* generator, tStatus2& status) {
    if (generator == nullptr) _origin.raise(status, kErrorUnexpected);
    if (status.isFatal() || generator == _eventGenerator) return;
    disconnect();
    _eventGenerator = generator;
  }
  void setDMATransferCoordinator(nKTJOX100::iDMATransferCoordinator* coordinator, const tStatus2& status) {
    if (status.isNotFatal() && coordinator != _coordinator) _coordinator = coordinator;
  }
  // Forgets the coordinator too, once no callback can come any more.
  void clearEventGenerator() {
    disconnect();
    _eventGenerator = nullptr;
    _coordinator = nullptr;
  }
  bool isBound() const { return _eventGenerator != nullptr && _coordinator != nullptr; }

  // Both need the controller bound. The second is for a calibration, which must be able to mend a bad EEPROM.
  void commit(tStatus2& status) {
    if (!_isCalibrationValid) _origin.raise(status, kErrorEEPROMInvalid);
    forceCommit(status);
  }
  void forceCommit(tStatus2& status) {
    if (status.isNotFatal()) program(status);
  }
  void uncommit(const tStatus2& status) {
    if (status.isNotFatal()) disconnect();
  }

 protected:
  tController(tTKRHelper& timing, bool isCalibrationValid, const tOrigin& origin, const tStatus2& status)
      : _timing(timing), _origin(origin), _isCalibrationValid(isCalibrationValid) {
    _errorSpecification.setObserver(this, status);
    _completionSpecification.setObserver(this, status);
  }

  // Replaces the subscriptions of an earlier commit.
  void connect(bool wantsCompletion, tStatus2& status) {
    disconnect();
    _eventGenerator->addObserver(&_errorSpecification, status);
    if (wantsCompletion) _eventGenerator->addObserver(&_completionSpecification, status);
  }
  void disconnect() {
    if (_eventGenerator == nullptr) return;
    tStatus2 dropped;
    _eventGenerator->removeObserver(&_errorSpecification, dropped);
    _eventGenerator->removeObserver(&_completionSpecification, dropped);
  }

  // A code of 0 reports success.
  void reportEnd(i32 code, tStatus2& status) {
    tStatus2 outcome;
    _origin.raise(outcome, code);
    _coordinator->reportCompletion(outcome, status);
  }

  tTKRHelper& _timing;
  const tOrigin _origin;
  nKTJOX100::iDMATransferCoordinator* _coordinator = nullptr;

 private:
  // The commit itself.
  virtual void program(tStatus2& status) = 0;

  // As the EEPROM was when the hardware was created.
  const bool _isCalibrationValid;
  iEventGenerator* _eventGenerator = nullptr;
  tErrorObserverSpecification _errorSpecification;
  CompletionSpecification _completionSpecification;
};

}  // namespace nKTVIBR100
