/*
 * Opens a runtime around one primitive and sends it commands through a single block of memory.
 * open draws the id, adds the primitive, links, reserves and commits; only then does _committed
 * let exchange through. exchange lays input and result side by side in the block, so two commands
 * must not overlap in time.
 */
#include "calibration/tSinglePrimitiveRuntime.h"

#include <algorithm>

namespace nKTVIBR100 {

namespace {

// Enough for both blocks of any command on the whole of the larger EEPROM, 512 bytes, with its three fields.
constexpr std::size_t kChipBytes = 512;
// Comes to 2 x 512 + 3 x 4 = 1036 bytes. For a larger command exchange allocates separately.
constexpr std::size_t kBlockMemoryBytes = 2 * kChipBytes + 3 * sizeof(u32);

// A parameter block over bytes that somebody else owns; it reads and writes as the framework's blocks do.
class tBorrowedControlParameterBlock final : public nKTWUL100::iControlParameterBlock {
 public:
  // Reading and writing advance separately from the start, so what exchange writes can then be
  // read from the first byte. The origin is held by reference and must outlive the block.
  tBorrowedControlParameterBlock(std::span<u8> storage, const tOrigin& origin)
      : _unread(storage), _unwritten(storage), _origin(origin) {}

  std::size_t getBytesLeftToRead() const override { return _unread.size(); }
  std::size_t getBytesLeftToWrite() const override { return _unwritten.size(); }
  std::span<const u8> takeForReading(std::size_t count, tStatus2& status) override {
    return take(_unread, count, status);
  }
  std::span<u8> takeForWriting(std::size_t count, tStatus2& status) override { return take(_unwritten, count, status); }

 private:
  // A request that is too long consumes nothing and gives an empty span. With 6 bytes left, a
  // count of 4 returns those 4 and leaves 2.
  std::span<u8> take(std::span<u8>& rest, std::size_t count, tStatus2& status) const {
    if (count > rest.size()) _origin.raise(status, kErrorOverflow);
    if (status.isFatal()) return {};
    return std::exchange(rest, rest.subspan(count)).first(count);
  }

  std::span<u8> _unread;
  std::span<u8> _unwritten;
  const tOrigin& _origin;
};

}  // namespace

tSinglePrimitiveRuntime::~tSinglePrimitiveRuntime() {
  // A fresh status, because close does nothing on one that holds an error.
  tStatus2 dropped;
  close(dropped);
}

void tSinglePrimitiveRuntime::open(tStatus2& status) {
  close(status);
  _runtime.create(_hostName, status);
  if (status.isFatal()) return;

  _blockMemory.allocate(kBlockMemoryBytes, 0, 1, &status.code());
  // The id must be drawn before addPrimitive, which writes it into the settings.
  _primitiveID = _runtime.newPrimitiveID(status);
  addPrimitive(status);
  _runtime.applyChanges(status);
  _runtime->link(status);
  _runtime->reserve(status);
  _runtime->control({_primitiveID, nKTWUL100::kControlCommit}, nullptr, nullptr, status);
  // After a failure the runtime stays until the next close, but commands are refused and close
  // skips the uncommit.
  _committed = status.isNotFatal();
}

void tSinglePrimitiveRuntime::close(tStatus2& status) {
  if (status.isFatal() || !_runtime) return;
  if (std::exchange(_committed, false)) {
    _runtime->control({_primitiveID, nKTWUL100::kControlUncommit}, nullptr, nullptr, status);
  }
  _runtime.destroy(status);
  _blockMemory.free();
}

void tSinglePrimitiveRuntime::exchange(u32 code, tFields fields, std::span<const u8> data, std::span<u8> result,
                                       tStatus2& status) {
  if (!_committed) _origin.raise(status, kErrorRuntimeNotOpen);

  // Fields of 4 and 1 bytes with 3 bytes of data make an input of 8; a result of 2 brings the size
  // to 10, with the result at offset 8.
  std::size_t inputSize = data.size();
  for (const tField& field : fields) inputSize += field.size;
  const std::size_t size = inputSize + result.size();
  tMemBlockReferenceBase ownMemory;
  void* memory = _blockMemory.getPointer();
  if (size > kBlockMemoryBytes) {
    ownMemory.allocate(size, 0, 1, &status.code());
    memory = ownMemory.getPointer();
  }
  // Must precede any use of the memory, which may be null here. The caller's result stays
  // untouched.
  if (status.isFatal()) return;
  const std::span storage(static_cast<u8*>(memory), size);
  // Clears what the previous command left, which could otherwise pass for a result.
  std::fill(storage.begin(), storage.end(), 0);
  tBorrowedControlParameterBlock in(storage.first(inputSize), _origin);
  tBorrowedControlParameterBlock out(storage.subspan(inputSize), _origin);
  for (const tField& field : fields) storeLittleEndian(in.takeForWriting(field.size, status), field.value);
  in.writeBytes(data, status);
  if (status.isFatal()) return;

  _runtime->control({_primitiveID, code}, inputSize != 0 ? &in : nullptr, result.empty() ? nullptr : &out, status);
  // Copied whatever the status says; bytes that the primitive did not write are 0.
  std::copy_n(storage.subspan(inputSize).begin(), result.size(), result.begin());
}

}  // namespace nKTVIBR100
