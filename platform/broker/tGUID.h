#pragma once

#include "platform/broker/externalization.h"
#include "platform/os/tRawGUID.h"

namespace nKTKLM100 {

// The identity of a device; all zero by default.
class PLATFORM_API tGUID {
 public:
  constexpr tGUID() = default;
  constexpr explicit tGUID(const tRawGUID& raw) : _raw(raw) {}

  const tRawGUID& getRaw() const { return _raw; }
  // The sixteen bytes as four words, as they are streamed.
  std::array<u32, 4> getWords() const;
  // As in "{BA6EA9C1-21FF-11D6-8929-00A0CC54BD5A}".
  std::string toString() const;

  void writeExternal(iObjectWriter& writer, i32& status) const;
  void readExternal(iObjectReader& reader, i32& status);

  // NOLINTNEXTLINE(modernize-use-nullptr): clang-tidy 14 takes the zero inside a defaulted <=> for a pointer.
  friend constexpr auto operator<=>(const tGUID&, const tGUID&) = default;

 private:
  tRawGUID _raw;
};

}  // namespace nKTKLM100
