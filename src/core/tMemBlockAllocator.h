#pragma once

#include <span>

#include "core/common.h"

namespace nKTVIBR100 {

// Hands out arrays of 32-bit words from a platform heap, and remembers whether it ever had to refuse.
class tMemBlockAllocator {
 public:
  // Owns the array that it spans; empty after a refusal.
  template <class Word>
  class tArray : public std::span<Word> {
    friend class tMemBlockAllocator;
    tMemBlockReferenceBase _block;
  };

  tMemBlockAllocator() = default;
  tMemBlockAllocator(u32 heap, u32 flags) : _heap(heap), _flags(flags) {}

  // The words are not initialised.
  template <class Word>
  tArray<Word> allocate(std::size_t count) {
    static_assert(sizeof(Word) == 4 && std::is_trivial_v<Word>);
    tArray<Word> array;
    if (count == 0) return array;
    array._block.allocate(count * sizeof(Word), _flags, kAlignment, nullptr, _heap);
    if (auto* words = static_cast<Word*>(array._block.getPointer())) {
      static_cast<std::span<Word>&>(array) = {words, count};
    } else {
      _hasFailed = true;
    }
    return array;
  }

  bool hasFailed() const { return _hasFailed; }

 private:
  static constexpr u32 kAlignment = 8;

  u32 _heap = 0;
  u32 _flags = 0;
  bool _hasFailed = false;
};

}  // namespace nKTVIBR100
