#pragma once

#include <memory>

#include "platform/os/statusCodes.h"

constexpr u32 kBusWriteFlags = 0x40000000;
constexpr u32 kBusReadFlags = 0xC0000000;

constexpr u32 kNoDeviceNumber = 0xFFFFFFFF;

// The handle of a mapped address space; 0 is none.
using tAddressSpace = u32;

// Work to be done under the bus lock; it answers a status code.
class PLATFORM_API iBusFunctor {
 public:
  virtual ~iBusFunctor() = default;
  virtual i32 operator()() = 0;
};

// Either half of an interrupt; it answers 1 when it found or handled an event.
class PLATFORM_API iInterruptCallback {
 public:
  virtual ~iInterruptCallback() = default;
  virtual u32 handler() = 0;
};

// Access to one device. All bus objects of a device share one lock, which its holder may take again.
// Accesses, executeLocked and synchronize may be called from any context; the rest only from ordinary threads.
class PLATFORM_API iBus {
 public:
  // Kind 0 is the device's own registers; kind 1 is the base address register with the given index.
  virtual tAddressSpace mapAddressSpace(u32 kind, u32 index, u32 argument, i32* status) = 0;
  virtual void releaseAddressSpace(tAddressSpace* space) = 0;

  virtual void write8(tAddressSpace space, u32 offset, u8 value, u32 flags) = 0;
  virtual void write16(tAddressSpace space, u32 offset, u16 value, u32 flags) = 0;
  virtual void write32(tAddressSpace space, u32 offset, u32 value, u32 flags) = 0;
  virtual u8 read8(tAddressSpace space, u32 offset, u32 flags) = 0;
  virtual u16 read16(tAddressSpace space, u32 offset, u32 flags) = 0;
  virtual u32 read32(tAddressSpace space, u32 offset, u32 flags) = 0;

  // Runs the functor, unless the status holds an error, with the device's interrupt check shut out.
  virtual i32 executeLocked(iBusFunctor& functor, i32* status) = 0;
  // Returns once every earlier write has reached the board.
  virtual void synchronize(i32* status) = 0;

  // The check runs holding the bus lock and may not wait. When it answers 1 the service follows, without the lock; it
  // may spin and is never re-entered. The answer is a handle, 0 on failure.
  virtual u32 attachInterrupt(i32 vector, u32 shared, iInterruptCallback& check, iInterruptCallback& service,
                              i32* status) = 0;
  // Detaches whatever the status holds, and returns only when neither callback is running.
  virtual void detachInterrupt(u32 handle, i32* status) = 0;

 protected:
  ~iBus() = default;
};

// Runs a closure through iBus::executeLocked. The closure reports through the same status.
template <class Work>
void runUnderBusLock(iBus& bus, i32* status, Work&& work) {
  struct tClosure final : iBusFunctor {
    tClosure(Work& work, const i32* status) : work(work), status(status) {}
    i32 operator()() override {
      work();
      return status != nullptr ? *status : 0;
    }
    Work& work;
    const i32* status;
  } closure(work, status);
  bus.executeLocked(closure, status);
}

// Null, with a code in the status, when there is no such device or no memory.
PLATFORM_API iBus* busNewBusObject(u32 deviceNumber, i32* status);
// Also detaches the object's interrupt callbacks.
PLATFORM_API void busDeleteBusObject(iBus* bus);

struct tBusDeleter {
  void operator()(iBus* bus) const { busDeleteBusObject(bus); }
};
using tOwnedBus = std::unique_ptr<iBus, tBusDeleter>;
