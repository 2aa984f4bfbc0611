/*
 * Sends one line of text to the diagnostics trace, marked with the origin and, by default, the
 * line of the call.
 */
#pragma once

#include <string>

#include "core/common.h"
#include "platform/diagnostics/tTrace.h"

namespace nKTVIBR100 {

// Writes one line to the diagnostics trace.
inline void trace(const tOrigin& origin, const std::string& text, i32 line = __builtin_LINE()) {
  constexpr u32 kWarningLevel = 105;
  constexpr u32 kPlainText = 0;
  // The text is an argument, not the format, so percent signs in it print unchanged.
  nKTZEK100::tTrace::getInstance(nullptr)
      .putPrefix(origin.component, {}, line, origin.file, kWarningLevel, kPlainText)
      .putf("%s", text.c_str())
      .endl();
}

}  // namespace nKTVIBR100
