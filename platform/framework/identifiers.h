#pragma once

#include <string>
#include <variant>

#include "platform/broker/tGUID.h"
#include "platform/diagnostics/tStatus2.h"

namespace nKTWUL100 {

using nKTKLM100::tGUID;
using nKTZEK100::tStatus2;

// Names a whole device.
struct PLATFORM_API tGUIDIdentifier {
  tGUID device;

  // NOLINTNEXTLINE(modernize-use-nullptr): clang-tidy 14 takes the zero inside a defaulted <=> for a pointer.
  auto operator<=>(const tGUIDIdentifier&) const = default;
};

// Names one resource of a device: for a primitive, its class name and the number 0.
struct PLATFORM_API tGeneralIdentifier {
  tGUID device;
  std::string name;
  i32 number = -1;

  void writeExternal(nKTKLM100::iObjectWriter& writer, i32& status) const;
  void readExternal(nKTKLM100::iObjectReader& reader, i32& status);

  // NOLINTNEXTLINE(modernize-use-nullptr): clang-tidy 14 takes the zero inside a defaulted <=> for a pointer.
  auto operator<=>(const tGeneralIdentifier&) const = default;
};

using tResourceIdentifier = std::variant<tGUIDIdentifier, tGeneralIdentifier>;

}  // namespace nKTWUL100
