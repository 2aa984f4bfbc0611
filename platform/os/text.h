/*
 * Declares printf-style formatting into a std::string, with the format strings checked by the
 * compiler.
 */
#pragma once

#include <cstdarg>
#include <string>

#include "platform/os/types.h"

[[gnu::format(printf, 1, 2)]] PLATFORM_API std::string oskSPrintf(const char* format, ...);
/* The 0 says that there are no arguments to compare, so just the format string is checked. */
[[gnu::format(printf, 1, 0)]] PLATFORM_API std::string oskVSPrintf(const char* format, std::va_list arguments);
