#pragma once

#include <functional>
#include <string>

#include "platform/os/tSSVersion.h"

namespace nKTZEK100 {

// Each thread has its own trace object, so lines never mix.
class PLATFORM_API tTrace {
 public:
  static tTrace& getInstance(const char* name);

  tTrace& putPrefix(const char* component, tSSVersion version, i32 line, const char* file, u32 level, u32 type);
  [[gnu::format(printf, 2, 3)]] tTrace& putf(const char* format, ...);
  // Hands the line to the sink.
  void endl();

  using tSink = std::function<void(const std::string& line)>;
  // An empty sink means the standard error stream, as at the start.
  static void setSink(tSink sink);

 private:
  std::string _line;
};

// Where a check failed.
struct tCheckSite {
  const char* category;
  const char* component;
  tSSVersion version;
  i32 line;
  const char* file;
};

// A failed check is reported in three steps: is it of interest, what failed, and may the program go on.
PLATFORM_API bool evalCheck(const tCheckSite& site);
PLATFORM_API void notificationAction(const tCheckSite& site, const char* condition);
PLATFORM_API void continuationAction(const tCheckSite& site);

// The host's switch behind evalCheck; checks are reported unless it says otherwise.
PLATFORM_API void setChecksReported(bool reported);

}  // namespace nKTZEK100
