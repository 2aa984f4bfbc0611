#pragma once

#include "core/common.h"
#include "core/littleEndian.h"
#include "platform/framework/controlBlocks.h"

namespace nKTVIBR100 {

// The two blocks of one command. A missing block gives kErrorNullPointer and a short one kErrorBadParameter, so a
// command that takes its parameters and the room for its result first does nothing unless it has them all.
class tCommandBlocks {
 public:
  using tBlock = nKTWUL100::iControlParameterBlock;

  tCommandBlocks(tBlock* in, tBlock* out, const tOrigin& origin, tStatus2& status)
      : _in(in), _out(out), _origin(origin), _status(status) {}

  // Both are empty on failure.
  std::span<const u8> takeBytes(std::size_t count) {
    return has(count, _in, &tBlock::getBytesLeftToRead) ? _in->takeForReading(count, _status) : std::span<const u8>();
  }
  std::span<u8> takeRoom(std::size_t count) {
    return has(count, _out, &tBlock::getBytesLeftToWrite) ? _out->takeForWriting(count, _status) : std::span<u8>();
  }

  template <class Integer>
  Integer take() {
    return fromLittleEndian<Integer>(takeBytes(sizeof(Integer)));
  }
  // The result is what the read answers, even if it fails.
  template <class Read>
  void answer(Read read) {
    const auto room = takeRoom(sizeof read());
    if (_status.isNotFatal()) storeLittleEndian(room, read());
  }

 private:
  bool has(std::size_t count, const tBlock* block, std::size_t (tBlock::*bytesLeft)() const) {
    if (count == 0) return false;
    if (block == nullptr) {
      _origin.raise(_status, kErrorNullPointer);
      return false;
    }
    if (count > (block->*bytesLeft)()) _origin.raise(_status, kErrorBadParameter);
    return _status.isNotFatal();
  }

  tBlock* _in;
  tBlock* _out;
  const tOrigin& _origin;
  tStatus2& _status;
};

}  // namespace nKTVIBR100
