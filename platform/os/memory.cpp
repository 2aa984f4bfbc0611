#include "platform/os/memory.h"

#include <atomic>
#include <cstdlib>

namespace {

std::atomic<u64> liveBlocks;
std::atomic<u64> requests;
std::atomic<u64> doomedRequest;

}  // namespace

void* _memNewUsingCRT(std::size_t bytes, i32* status) {
  void* block = ++requests == doomedRequest ? nullptr : std::malloc(bytes == 0 ? 1 : bytes);
  if (block == nullptr) {
    storeCode(status, kErrorOutOfMemory);
    return nullptr;
  }
  ++liveBlocks;
  return block;
}

void _memDelete(void* block) {
  if (block == nullptr) return;
  --liveBlocks;
  std::free(block);
}

void tMemBlockReferenceBase::allocate(std::size_t bytes, u32 /*flags*/, u32 alignment, i32* status, u32 /*heap*/) {
  if (isFatal(status)) return;
  if (alignment > alignof(std::max_align_t)) return storeCode(status, kErrorBadArgument);
  free();
  _block.reset(_memNewUsingCRT(bytes, status));
}

u64 tHeapMonitor::getLiveBlockCount() { return liveBlocks; }

u64 tHeapMonitor::getRequestCount() { return requests; }

void tHeapMonitor::failRequest(u64 n) { doomedRequest = n == 0 ? 0 : requests + n; }
