#pragma once

#include <array>
#include <bitset>
#include <initializer_list>

#include "platform/diagnostics/tStatus2.h"
#include "platform/os/iDeviceTree.h"
#include "platform/os/iSync.h"
#include "platform/os/memory.h"

namespace nKTTKR200 {

using nKTZEK100::tStatus2;

// The timing controller of one device: its bus, the shadows of its registers and its group locks.
//
// Most registers are reached in two accesses, one to select a window and one for the data, and the interrupt check
// uses the windows too. So windows, shadows and dirty marks are only touched inside runLocked. A group lock comes
// before that, never inside it.
//
// Every status may be left out. A controller that did not get its bus answers kErrorDeviceNotFound and touches nothing.
class PLATFORM_API tTKR : public tHeapObject {
 public:
  static constexpr u32 kRegisterCount = 88;

  // The direct words have a bus offset of their own. One access is all they take, so they need no lock.
  struct tDirectWord {
    void write(u16 value, tStatus2* status) const;
    tTKR& owner;
    u32 offset;
  };
  struct tStatusWord {
    // Answers all ones after an error.
    u16 refresh(tStatus2* status) const;
    tTKR& owner;
    u32 offset;
  };

  // Not for the interrupt check.
  class tGroupLock {
   public:
    // Answers whether the lock was taken, and so must be released.
    [[nodiscard]] bool acquire(tStatus2* status, i32 timeout = iSync::kWaitForever);
    void release() { _sync->release(); }
    u32 getGroup() const { return _group; }

   private:
    friend tTKR;
    tGroupLock(tTKR& owner, u32 group) : _owner(owner), _group(group) {}

    tTKR& _owner;
    u32 _group;
    iSync* _sync = nullptr;
  };

  class tMultiGroupLockSet {
   public:
    tMultiGroupLockSet(std::initializer_list<u32> groups) {
      for (const u32 group : groups) _groups |= group;
    }
    bool contains(const tGroupLock& lock) const { return (_groups & lock.getGroup()) != 0; }

   private:
    u32 _groups = 0;
  };

  tTKR(u32 deviceNumber, u32 addressSpaceArgument, tStatus2* status);
  virtual ~tTKR();
  tTKR(const tTKR&) = delete;
  tTKR& operator=(const tTKR&) = delete;

  // False when the status holds an error, as it does afterwards if there is no bus.
  bool isUsable(tStatus2* status) const;

  template <class Work>
  void runLocked(tStatus2* status, Work&& work) {
    if (isUsable(status)) runUnderBusLock(*_bus, codeOf(status), work);
  }
  void synchronize(tStatus2* status);

  // Takes every group of the set, waiting up to the timeout in milliseconds for each, or takes none and answers false.
  [[nodiscard]] bool lock(const tMultiGroupLockSet& set, i32 timeout, tStatus2* status);
  void unlock(const tMultiGroupLockSet& set);

  // The index must be below kRegisterCount. Only a pair uses more than 16 bits.
  u32& shadow(u32 index) { return _shadows[index]; }
  // Marks the register dirty, unless its shadow holds the value already.
  void setRegister(u32 index, u32 value, tStatus2* status);
  // These take a field identifier, which is laid out like a route attribute's, with the index as its handler.
  void markRegisterDirty(u32 identifier, tStatus2* status);
  bool isRegisterDirty(u32 identifier, tStatus2* status) const;
  void clearRegisterDirty(u32 identifier, tStatus2* status);
  void flushLibraryRegister(u32 index, tStatus2* status, bool force);

  void writeWindow(u16 window, u16 value, tStatus2* status);
  // A pair has its high half in the given window and its low half in the next. Reading answers all ones after an error.
  void writeWindowPair(u16 window, u32 value, tStatus2* status);
  u32 readWindowPair(u16 window, tStatus2* status);
  // Sends one command; the register has no shadow.
  void writeResetRegister(u16 command, tStatus2* status);

  const tDirectWord aiAcknowledge{*this, 4};
  const tDirectWord aoAcknowledge{*this, 6};
  const tDirectWord aiCommand{*this, 8};
  const tDirectWord aoCommand{*this, 10};
  const tStatusWord aiStatus{*this, 4};
  const tStatusWord aoStatus{*this, 6};
  tGroupLock firstGroupLock{*this, 1};
  tGroupLock secondGroupLock{*this, 2};

 private:
  std::array<tGroupLock*, 2> groupLocks() { return {&firstGroupLock, &secondGroupLock}; }
  u16 readWindow(u16 window);
  void letGo();

  iDevice* _device = nullptr;
  iBus* _bus = nullptr;
  tAddressSpace _space = 0;
  std::array<u32, kRegisterCount> _shadows{};
  std::bitset<kRegisterCount> _dirty;
};

}  // namespace nKTTKR200
