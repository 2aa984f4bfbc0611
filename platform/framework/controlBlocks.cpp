#include "platform/framework/controlBlocks.h"

#include <algorithm>
#include <climits>

#include "platform/framework/statusCodes.h"

namespace nKTWUL100 {
namespace {

constexpr nKTZEK100::tOrigin kOrigin{kFrameworkComponent, "tFixedSizeControlParameterBlock"};

std::span<u8> takeFront(std::span<u8>& rest, std::size_t count, tStatus2& status) {
  if (count > rest.size()) kOrigin.raise(status, kErrorOverflow);
  if (status.isFatal()) return {};
  return std::exchange(rest, rest.subspan(count)).first(count);
}

}  // namespace

u32 iControlParameterBlock::readField(std::size_t size, tStatus2& status) {
  const auto bytes = takeForReading(size, status);
  u32 value = 0;
  for (auto byte = bytes.rbegin(); byte != bytes.rend(); ++byte) value = value << CHAR_BIT | *byte;
  return value;
}

void iControlParameterBlock::writeField(u32 value, std::size_t size, tStatus2& status) {
  for (u8& byte : takeForWriting(size, status)) {
    byte = static_cast<u8>(value);
    value >>= CHAR_BIT;
  }
}

void iControlParameterBlock::writeBytes(std::span<const u8> bytes, tStatus2& status) {
  const auto target = takeForWriting(bytes.size(), status);
  std::copy_n(bytes.begin(), target.size(), target.begin());
}

std::string iControlParameterBlock::readString(tStatus2& status) {
  const auto characters = takeForReading(readU32(status), status);
  return {characters.begin(), characters.end()};
}

void iControlParameterBlock::writeString(std::string_view text, tStatus2& status) {
  writeU32(static_cast<u32>(text.size()), status);
  writeBytes({reinterpret_cast<const u8*>(text.data()), text.size()}, status);
}

tFixedSizeControlParameterBlock::tFixedSizeControlParameterBlock(std::size_t size, tStatus2& status) {
  if (status.isFatal() || size == 0) return;
  _memory.allocate(size, 0, 1, &status.code());
  if (status.isFatal()) return;
  _storage = _unread = _unwritten = {static_cast<u8*>(_memory.getPointer()), size};
  std::fill(_storage.begin(), _storage.end(), 0);
}

std::span<const u8> tFixedSizeControlParameterBlock::takeForReading(std::size_t count, tStatus2& status) {
  return takeFront(_unread, count, status);
}

std::span<u8> tFixedSizeControlParameterBlock::takeForWriting(std::size_t count, tStatus2& status) {
  return takeFront(_unwritten, count, status);
}

}  // namespace nKTWUL100
