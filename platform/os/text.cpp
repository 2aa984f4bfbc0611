/*
 * Formats printf-style text into a std::string of just the right size, by measuring first and
 * printing second.
 */
#include "platform/os/text.h"

#include <cstdio>

std::string oskSPrintf(const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  std::string text = oskVSPrintf(format, arguments);
  va_end(arguments);
  return text;
}

std::string oskVSPrintf(const char* format, std::va_list arguments) {
  std::va_list again;
  // The measuring pass uses up the list it reads, so it gets a copy and the printing pass gets the
  // original.
  va_copy(again, arguments);
  // NOLINTNEXTLINE(clang-analyzer-valist.Uninitialized): clang-tidy 14 does not see that va_copy initialises it.
  const int length = std::vsnprintf(nullptr, 0, format, again);
  va_end(again);

  // A negative length reports a formatting error; it becomes an empty string instead of a huge
  // size.
  std::string text(length > 0 ? length : 0, '\0');
  std::vsnprintf(text.data(), text.size() + 1, format, arguments);
  return text;
}
