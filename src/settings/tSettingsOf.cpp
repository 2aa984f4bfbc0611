/*
 * Turns single settings into stream data and back. writeSetting and readSetting, called by the
 * settings classes for each field in turn, pick a readValue or writeValue overload by the value's
 * type and then handle the flag. Lists are read apart, by readList, because their length comes
 * from the stream. One status runs through all the calls, so a failure reaches the fields that
 * follow.
 */
#include "settings/tSettingsOf.h"

#include <algorithm>

#include "core/conversions.h"
#include "core/tMemBlockAllocator.h"

namespace nKTVIBR100 {
namespace {

using nKTKLM100::iObjectReader;
using nKTKLM100::iObjectWriter;

void writeValue(u32 value, iObjectWriter& writer, i32& status) { writer.writeU32(value, status); }
void writeValue(i32 value, iObjectWriter& writer, i32& status) { writer.writeI32(value, status); }
void writeValue(bool value, iObjectWriter& writer, i32& status) { writer.writeBool(value, status); }
// Peers expect a whole number here, so the fraction does not travel.
void writeValue(f64 value, iObjectWriter& writer, i32& status) { writer.writeU32(truncateTo<u32>(value), status); }

// The count goes first because readList needs it to know where the list ends; an empty list
// travels as a lone 0.
void writeValue(const tChannelList& list, iObjectWriter& writer, i32& status) {
  writer.writeU32(static_cast<u32>(list.size()), status);
  for (const u32 entry : list) writer.writeU32(entry, status);
}

void writeValue(const auto& identifier, iObjectWriter& writer, i32& status) {
  identifier.writeExternal(writer, status);
}

void readValue(u32& value, iObjectReader& reader, i32& status) { value = reader.readU32(status); }
void readValue(i32& value, iObjectReader& reader, i32& status) { value = reader.readI32(status); }
void readValue(bool& value, iObjectReader& reader, i32& status) { value = reader.readBool(status); }
// Matches the u32 that the f64 overload writes: 2.75 travels as 2 and comes back as 2.0.
void readValue(f64& value, iObjectReader& reader, i32& status) { value = reader.readU32(status); }
void readValue(auto& identifier, iObjectReader& reader, i32& status) { identifier.readExternal(reader, status); }

// The count is only the stream's claim: room grows with the entries that really arrive, in memory that can be refused.
tChannelList readList(iObjectReader& reader, const tOrigin& origin, tStatus2& status) {
  constexpr std::size_t kFirstRoom = 8;
  tMemBlockAllocator allocator;
  tMemBlockAllocator::tArray<u32> entries;
  const u32 count = reader.readU32(status.code());
  for (std::size_t next = 0; next < count && status.isNotFatal(); ++next) {
    const u32 entry = reader.readU32(status.code());
    if (next == entries.size() && status.isNotFatal()) {
      // Doubling keeps the copying low: 20 entries take rooms of 8, 16 and 32.
      auto larger = allocator.allocate<u32>(std::max(2 * next, kFirstRoom));
      if (allocator.hasFailed()) origin.raise(status, kErrorOutOfMemory, 328);
      std::copy_n(entries.begin(), std::min(next, larger.size()), larger.begin());
      entries = std::move(larger);
    }
    // Without this check a refused allocation would lead to a write past the end of the old array.
    if (status.isNotFatal()) entries[next] = entry;
  }
  // A failed read gives an empty list, never a partial one. Otherwise the loop has filled exactly
  // count entries, and the spare room is left behind.
  return status.isFatal() ? tChannelList() : tChannelList(entries.begin(), entries.begin() + count);
}

}  // namespace

template <class T>
void writeSetting(const tSetting<T>& setting, iObjectWriter& writer, tStatus2& status) {
  writeValue(setting.get(), writer, status.code());
  writer.writeU32(setting.getFlag(), status.code());
}

template <class T>
void readSetting(tSetting<T>& setting, iObjectReader& reader, const tOrigin& origin, tStatus2& status) {
  T value{};
  // A vector has no readExternal, so the generic readValue would not compile for it.
  if constexpr (std::is_same_v<T, tChannelList>) {
    value = readList(reader, origin, status);
  } else {
    readValue(value, reader, status.code());
  }
  setting.set(std::move(value), status);
  // Stored after the value, so that the peer's flag is the one that remains.
  setting.setFlag(reader.readU32(status.code()), status);
}

// The header only declares these templates, so a setting of a new type needs its own line below or
// its class will not link.
#define STREAMABLE(T)                                                        \
  template void writeSetting(const tSetting<T>&, iObjectWriter&, tStatus2&); \
  template void readSetting(tSetting<T>&, iObjectReader&, const tOrigin&, tStatus2&)

STREAMABLE(u32);
STREAMABLE(i32);
STREAMABLE(bool);
STREAMABLE(f64);
STREAMABLE(tChannelList);
STREAMABLE(tTimerIdentifier);
STREAMABLE(tGeneralIdentifier);

}  // namespace nKTVIBR100
