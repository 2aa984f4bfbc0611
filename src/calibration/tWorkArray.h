#pragma once

#include <span>

#include "core/common.h"

namespace nKTVIBR100 {

// Room for the numbers of one measurement, from the platform allocator. They are not initialised.
template <class Number>
class tWorkArray {
 public:
  tWorkArray() = default;
  tWorkArray(u32 count, tStatus2& status) { resize(count, status); }

  // Only growing allocates, and it does not keep the contents. A refusal leaves the array empty.
  void resize(u32 count, tStatus2& status) {
    if (status.isFatal()) return;
    if (count > _count) _block.allocate(count * sizeof(Number), 0, alignof(Number), &status.code());
    _count = _block.getPointer() != nullptr ? count : 0;
  }

  std::span<Number> span() const { return {static_cast<Number*>(_block.getPointer()), _count}; }

 private:
  tMemBlockReferenceBase _block;
  u32 _count = 0;
};

}  // namespace nKTVIBR100
