#include "platform/os/iDeviceTree.h"

#include <algorithm>
#include <atomic>
#include <list>
#include <map>
#include <mutex>
#include <utility>

#include "platform/os/memory.h"
#include "platform/os/tClock.h"

namespace {

class tDevice final : public iDevice, public iClockClient {
 public:
  tDevice(iBoard& board, u32 number) : board(board), _number(number) {}

  u32 getAttribute(u32 attribute, i32* status) override {
    if (isFatal(status)) return 0;
    if (attribute == kAttributeProductID) return board.getProductID();
    if (attribute == kAttributeSlot) return _number;
    storeCode(status, kErrorIndexNotSupported);
    return 0;
  }

  iBus* getBus(i32* status) override;
  void releaseBus(iBus** bus, u32 /*flags*/) override { busDeleteBusObject(std::exchange(*bus, nullptr)); }

  void connectInputDMA(iSampleSink* sink) override { board.connectInputDMA(sink); }
  void connectOutputDMA(iSampleSource* source) override { board.connectOutputDMA(source); }

  i32 executeLocked(iBusFunctor& functor) {
    const std::lock_guard lock(_busLock);
    const tExecutionContext context(tExecutionContext::kBusLocked);
    return functor();
  }

  u32 attach(const iBus& owner, iInterruptCallback& check, iInterruptCallback& service) {
    const auto held = tClock::holdClients();
    _attachments.push_back({++_lastHandle, &owner, &check, &service, false});
    ++openHandles;
    return _lastHandle;
  }

  // A handle of 0 stands for all of the owner's attachments. Answers whether there was any.
  bool detach(const iBus& owner, u32 handle) {
    const auto held = tClock::holdClients();
    const auto count = _attachments.remove_if([&](const tAttachment& attachment) {
      return attachment.owner == &owner && (handle == 0 || attachment.handle == handle);
    });
    openHandles -= static_cast<u32>(count);
    return count != 0;
  }

  u64 catchUp() override {
    const u64 due = board.advance();
    if (_attachments.empty()) return due;
    const bool interrupted = board.isInterrupting();
    if (interrupted) runChecks();
    return runServices() || interrupted ? board.advance() : due;
  }

  iBoard& board;
  std::atomic<u32> openHandles = 0;

 private:
  struct tAttachment {
    u32 handle;
    const iBus* owner;
    iInterruptCallback* check;
    iInterruptCallback* service;
    bool isServiceDue;
  };

  void runChecks() {
    const std::lock_guard lock(_busLock);
    const tExecutionContext locked(tExecutionContext::kBusLocked);
    const tExecutionContext context(tExecutionContext::kInterruptCheck);
    for (tAttachment& attachment : _attachments) attachment.isServiceDue |= attachment.check->handler() != 0;
  }

  // A service that spins comes back here through the clock; what falls due meanwhile waits until it has returned.
  bool runServices() {
    if (_isInService) return false;
    bool ran = false;
    for (;;) {
      const auto due = std::find_if(_attachments.begin(), _attachments.end(),
                                    [](const tAttachment& attachment) { return attachment.isServiceDue; });
      if (due == _attachments.end()) return ran;
      due->isServiceDue = false;
      const tExecutionContext context(tExecutionContext::kDeferredService);
      _isInService = ran = true;
      due->service->handler();
      _isInService = false;
    }
  }

  u32 _number;
  std::recursive_mutex _busLock;
  // These three are guarded by tClock::holdClients.
  std::list<tAttachment> _attachments;
  u32 _lastHandle = 0;
  bool _isInService = false;
};

// An address-space handle is the board's region plus one. As on a real bus, a read from nowhere gives all ones.
class tBus final : public iBus, public tHeapObject {
 public:
  explicit tBus(tDevice& device) : _device(device) { ++_device.openHandles; }

  ~tBus() {
    _device.detach(*this, 0);
    --_device.openHandles;
  }

  tAddressSpace mapAddressSpace(u32 kind, u32 index, u32 /*argument*/, i32* status) override {
    if (isFatal(status)) return 0;
    const u32 region = kind == 0 ? iBoard::kRegisters : index;
    if (!_device.board.hasRegion(region)) {
      storeCode(status, kErrorIndexNotSupported);
      return 0;
    }
    ++_device.openHandles;
    return region + 1;
  }

  void releaseAddressSpace(tAddressSpace* space) override {
    if (std::exchange(*space, 0) != 0) --_device.openHandles;
  }

  void write8(tAddressSpace space, u32 offset, u8 value, u32 /*flags*/) override { write(space, offset, 8, value); }
  void write16(tAddressSpace space, u32 offset, u16 value, u32 /*flags*/) override { write(space, offset, 16, value); }
  void write32(tAddressSpace space, u32 offset, u32 value, u32 /*flags*/) override { write(space, offset, 32, value); }
  u8 read8(tAddressSpace space, u32 offset, u32 /*flags*/) override { return read(space, offset, 8); }
  u16 read16(tAddressSpace space, u32 offset, u32 /*flags*/) override { return read(space, offset, 16); }
  u32 read32(tAddressSpace space, u32 offset, u32 /*flags*/) override { return read(space, offset, 32); }

  i32 executeLocked(iBusFunctor& functor, i32* status) override {
    return isFatal(status) ? *status : _device.executeLocked(functor);
  }

  // Writes are not posted here: each has arrived when it returns.
  void synchronize(i32* /*status*/) override {}

  u32 attachInterrupt(i32 /*vector*/, u32 /*shared*/, iInterruptCallback& check, iInterruptCallback& service,
                      i32* status) override {
    return isFatal(status) ? 0 : _device.attach(*this, check, service);
  }

  void detachInterrupt(u32 handle, i32* status) override {
    if (handle == 0 || !_device.detach(*this, handle)) storeCode(status, kErrorBadArgument);
  }

 private:
  void write(tAddressSpace space, u32 offset, u32 width, u32 value) {
    if (space != 0) _device.board.write(space - 1, offset, width, value);
  }

  u32 read(tAddressSpace space, u32 offset, u32 width) {
    return space != 0 ? _device.board.read(space - 1, offset, width) : ~u32{0};
  }

  tDevice& _device;
};

iBus* tDevice::getBus(i32* status) { return isFatal(status) ? nullptr : make<tBus>(status, *this).release(); }

class tDeviceTree final : public iDeviceTree {
 public:
  tDevice* getDevice(u32 deviceNumber, i32* status) override {
    if (isFatal(status)) return nullptr;
    const std::lock_guard lock(_mutex);
    const auto found = _devices.find(deviceNumber);
    if (found != _devices.end()) return &found->second;
    storeCode(status, kErrorDeviceNotFound);
    return nullptr;
  }

  u32 add(iBoard& board) {
    const std::lock_guard lock(_mutex);
    u32 number = 1;
    while (!_devices.try_emplace(number, board, number).second) ++number;
    return number;
  }

  void remove(u32 deviceNumber) {
    const std::lock_guard lock(_mutex);
    _devices.erase(deviceNumber);
  }

 private:
  std::mutex _mutex;
  std::map<u32, tDevice> _devices;
};

tDeviceTree tree;

}  // namespace

iDeviceTree* iDeviceTree::getDeviceTree() { return &tree; }

iBus* busNewBusObject(u32 deviceNumber, i32* status) {
  iDevice* device = tree.getDevice(deviceNumber, status);
  return device != nullptr ? device->getBus(status) : nullptr;
}

void busDeleteBusObject(iBus* bus) { delete static_cast<tBus*>(bus); }

tDeviceSlot::tDeviceSlot(iBoard& board) : _deviceNumber(tree.add(board)) {
  tClock::addClient(*tree.getDevice(_deviceNumber, nullptr));
}

tDeviceSlot::~tDeviceSlot() {
  tClock::removeClient(*tree.getDevice(_deviceNumber, nullptr));
  tree.remove(_deviceNumber);
}

u32 tDeviceSlot::getOpenHandleCount() const { return tree.getDevice(_deviceNumber, nullptr)->openHandles; }
