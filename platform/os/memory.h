#pragma once

#include <memory>
#include <type_traits>
#include <utility>

#include "platform/os/statusCodes.h"

// The platform allocator; any thread may call it. A failure gives null and stores kErrorOutOfMemory.
PLATFORM_API void* _memNewUsingCRT(std::size_t bytes, i32* status);
PLATFORM_API void _memDelete(void* block);

// Base of every class whose objects live on the platform heap. They come from make(), and `delete` gives them back.
class PLATFORM_API tHeapObject {
 public:
  static void* operator new(std::size_t bytes, i32* status) noexcept { return _memNewUsingCRT(bytes, status); }
  static void operator delete(void* block) { _memDelete(block); }
};

// Null when the allocation fails; the status may be null.
template <class T, class... Arguments>
std::unique_ptr<T> make(i32* status, Arguments&&... arguments) {
  static_assert(std::is_base_of_v<tHeapObject, T>);
  return std::unique_ptr<T>(new (status) T(std::forward<Arguments>(arguments)...));
}

// Owns one block of raw memory. This platform has a single heap, whose blocks suit any fundamental alignment.
class PLATFORM_API tMemBlockReferenceBase {
 public:
  // Replaces the block held.
  void allocate(std::size_t bytes, u32 flags, u32 alignment, i32* status, u32 heap = 0);
  void free() { _block.reset(); }
  void* getPointer() const { return _block.get(); }

 private:
  struct tRelease {
    void operator()(void* block) const { _memDelete(block); }
  };
  std::unique_ptr<void, tRelease> _block;
};

// The bench side of the allocator.
class PLATFORM_API tHeapMonitor {
 public:
  static u64 getLiveBlockCount();
  // Requests since the process began, refused ones included.
  static u64 getRequestCount();
  // Refuses the nth request from now, once; 1 is the next, 0 none.
  static void failRequest(u64 n);
};
