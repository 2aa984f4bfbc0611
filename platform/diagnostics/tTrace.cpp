#include "platform/diagnostics/tTrace.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <utility>

#include "platform/os/text.h"

namespace nKTZEK100 {
namespace {

std::mutex sinkMutex;
tTrace::tSink currentSink;
std::atomic<bool> checksReported = true;

}  // namespace

tTrace& tTrace::getInstance(const char* /*name*/) {
  thread_local tTrace trace;
  return trace;
}

tTrace& tTrace::putPrefix(const char* component, tSSVersion /*version*/, i32 line, const char* file, u32 /*level*/,
                          u32 /*type*/) {
  return putf("%s %s:%d: ", component, file, line);
}

tTrace& tTrace::putf(const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  _line += oskVSPrintf(format, arguments);
  va_end(arguments);
  return *this;
}

void tTrace::endl() {
  const std::string line = std::exchange(_line, {});
  const std::lock_guard lock(sinkMutex);
  if (currentSink) return currentSink(line);
  std::fprintf(stderr, "%s\n", line.c_str());
}

void tTrace::setSink(tSink sink) {
  const std::lock_guard lock(sinkMutex);
  currentSink = std::move(sink);
}

bool evalCheck(const tCheckSite& /*site*/) { return checksReported; }

void notificationAction(const tCheckSite& site, const char* condition) {
  tTrace::getInstance(nullptr)
      .putPrefix(site.component, site.version, site.line, site.file, 0, 0)
      .putf("%s: %s", site.category, condition)
      .endl();
}

// No category of check stops the program on this platform.
void continuationAction(const tCheckSite& /*site*/) {}

void setChecksReported(bool reported) { checksReported = reported; }

}  // namespace nKTZEK100
