/*
 * Gives code shadowed access to the registers of one device's timing controller. The constructor
 * gets the device, its bus, an address space and two mutexes, and letGo hands them back. A new
 * value goes into a shadow and marks it dirty; flushLibraryRegister later sends it through a
 * select word and a data word on the bus. Methods first ask isUsable, so an earlier error or a
 * missing bus turns them into no-ops.
 */
#include "platform/timing_chip/tTKR.h"

#include <limits>
#include <utility>

#include "platform/routing/iRoutableResource.h"

namespace nKTTKR200 {
namespace {

using nKTWEG210::routeHandlerOf;

constexpr nKTZEK100::tOrigin kOrigin{"ziderav", "tTKR"};

constexpr u32 kWindowSelectOffset = 0;
constexpr u32 kWindowDataOffset = 2;
constexpr u16 kCommandWindow = 72;
// The registers that the library flushes lie in the order of their indexes from here.
constexpr u16 kFirstLibraryWindow = 128;

// An error already in the status ends the check without a second one being raised. Otherwise the
// handler part of the identifier must lie from 0 to 87.
bool namesRegister(u32 identifier, tStatus2* status, i32 line) {
  if (isFatal(status)) return false;
  if (routeHandlerOf(identifier) < tTKR::kRegisterCount) return true;
  kOrigin.raise(status, kErrorIndexNotSupported, line);
  return false;
}

}  // namespace

void tTKR::tDirectWord::write(u16 value, tStatus2* status) const {
  if (owner.isUsable(status)) owner._bus->write16(owner._space, offset, value, kBusWriteFlags);
}

u16 tTKR::tStatusWord::refresh(tStatus2* status) const {
  if (!owner.isUsable(status)) return std::numeric_limits<u16>::max();
  return owner._bus->read16(owner._space, offset, kBusReadFlags);
}

bool tTKR::tGroupLock::acquire(tStatus2* status, i32 timeout) {
  if (!_owner.isUsable(status)) return false;
  // The answer rests on a code of its own, since a status that was left out could not tell whether
  // the mutex was taken.
  i32 code = 0;
  _sync->acquire(timeout, &code);
  storeCode(codeOf(status), code);
  return !::isFatal(code);
}

tTKR::tTKR(u32 deviceNumber, u32 addressSpaceArgument, tStatus2* status) {
  if (isFatal(status)) return;
  // Errors gather here first, so that a failure leads to letGo even if the caller left the status
  // out.
  i32 code = 0;
  _device = iDeviceTree::getDeviceTree()->getDevice(deviceNumber, &code);
  if (_device != nullptr) _bus = _device->getBus(&code);
  if (_bus != nullptr) _space = _bus->mapAddressSpace(0, 0, addressSpaceArgument, &code);
  for (tGroupLock* group : groupLocks()) {
    group->_sync = syncOpen(kSyncMutex, &code);
    // A null handle counts as a failure even when syncOpen reported none.
    if (group->_sync == nullptr) storeCode(&code, kErrorOutOfMemory);
  }
  if (::isFatal(code)) letGo();
  storeCode(codeOf(status), code);
}

tTKR::~tTKR() { letGo(); }

// Also runs from the destructor after a failed constructor, so the exchange clears each handle
// lest it be closed twice. The address space goes before the bus, through which it is released.
void tTKR::letGo() {
  for (tGroupLock* group : groupLocks()) syncClose(std::exchange(group->_sync, nullptr), nullptr);
  if (_bus == nullptr) return;
  _bus->releaseAddressSpace(&_space);
  _device->releaseBus(&_bus, 0);
}

bool tTKR::isUsable(tStatus2* status) const {
  if (_bus == nullptr) kOrigin.raise(status, kErrorDeviceNotFound);
  return _bus != nullptr && !isFatal(status);
}

void tTKR::synchronize(tStatus2* status) {
  if (isUsable(status)) _bus->synchronize(codeOf(status));
}

// The fixed order, first group before second, keeps two callers that want both from blocking each
// other. If the second cannot be had, the first is given back.
bool tTKR::lock(const tMultiGroupLockSet& set, i32 timeout, tStatus2* status) {
  if (set.contains(firstGroupLock) && !firstGroupLock.acquire(status, timeout)) return false;
  if (!set.contains(secondGroupLock) || secondGroupLock.acquire(status, timeout)) return true;
  if (set.contains(firstGroupLock)) firstGroupLock.release();
  return false;
}

void tTKR::unlock(const tMultiGroupLockSet& set) {
  for (tGroupLock* group : groupLocks()) {
    if (set.contains(*group)) group->release();
  }
}

void tTKR::setRegister(u32 index, u32 value, tStatus2* status) {
  // The exchange stores the value and yields the old one. Writing the same value again leaves an
  // earlier dirty mark standing, so a pending write is not lost.
  if (isUsable(status) && std::exchange(_shadows[index], value) != value) markRegisterDirty(index, status);
}

void tTKR::markRegisterDirty(u32 identifier, tStatus2* status) {
  if (namesRegister(identifier, status, 183)) _dirty[routeHandlerOf(identifier)] = true;
}

bool tTKR::isRegisterDirty(u32 identifier, tStatus2* status) const {
  return namesRegister(identifier, status, 171) && _dirty[routeHandlerOf(identifier)];
}

void tTKR::clearRegisterDirty(u32 identifier, tStatus2* status) {
  if (namesRegister(identifier, status, 196)) _dirty[routeHandlerOf(identifier)] = false;
}

void tTKR::flushLibraryRegister(u32 index, tStatus2* status, bool force) {
  if (!isUsable(status) || !(force || isRegisterDirty(index, status))) return;
  // Register 41, for example, goes to window 169. The mark is cleared after the write, and an
  // early return leaves it set.
  writeWindow(kFirstLibraryWindow + index, _shadows[index], status);
  clearRegisterDirty(index, status);
}

void tTKR::writeWindow(u16 window, u16 value, tStatus2* status) {
  if (!isUsable(status)) return;
  _bus->write16(_space, kWindowSelectOffset, window, kBusWriteFlags);
  _bus->write16(_space, kWindowDataOffset, value, kBusWriteFlags);
}

// Does not check the bus itself, so the caller must have asked isUsable.
u16 tTKR::readWindow(u16 window) {
  _bus->write16(_space, kWindowSelectOffset, window, kBusWriteFlags);
  return _bus->read16(_space, kWindowDataOffset, kBusReadFlags);
}

void tTKR::writeWindowPair(u16 window, u32 value, tStatus2* status) {
  writeWindow(window, static_cast<u16>(value >> 16), status);
  writeWindow(window + 1, static_cast<u16>(value), status);
}

u32 tTKR::readWindowPair(u16 window, tStatus2* status) {
  if (!isUsable(status)) return std::numeric_limits<u32>::max();
  // A statement of its own fixes the order: both reads share the select word and must not
  // interleave.
  const u32 high = readWindow(window);
  return high << 16 | readWindow(window + 1);
}

void tTKR::writeResetRegister(u16 command, tStatus2* status) { writeWindow(kCommandWindow, command, status); }

}  // namespace nKTTKR200
