#pragma once

#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/os/statusCodes.h"

namespace nKTZEK100 {

// A value that explains a code to the user, such as the channel that failed. The usage type says what it is.
struct tReportItem {
  u32 usageType;
  std::variant<u32, i32, f64, std::string> value;

  bool operator==(const tReportItem&) const = default;
};

struct tStatusDescription {
  i32 code;
  std::string component;
  std::string file;
  i32 line;
  std::vector<tReportItem> items;
};

// How every failure travels. An operation takes it last and does nothing when it already holds an error.
class PLATFORM_API tStatus2 {
 public:
  tStatus2() = default;
  explicit tStatus2(i32 code) : _code(code) {}

  bool isFatal() const { return _code < 0; }
  bool isNotFatal() const { return _code >= 0; }
  i32 getCode() const { return _code; }
  // For operations that take a plain code.
  i32& code() { return _code; }
  // Null when the code was stored as a plain code.
  const tStatusDescription* getDescription() const;
  // As in "-223006 (ziderav, tSupervisorStateTracker:143)".
  std::string toString() const;

  bool shouldStoreCode(i32 code) const { return replacesCode(_code, code); }
  // These store only if shouldStoreCode allows it; raise answers whether it did.
  bool raise(i32 code, const char* component, const char* file, i32 line, std::vector<tReportItem> items = {});
  void setCode(i32 code) { _code = mergeStatusCodes(_code, code); }
  void merge(const tStatus2& other) {
    if (shouldStoreCode(other._code)) *this = other;
  }

  tStatus2& clear() { return *this = tStatus2(); }

 private:
  std::shared_ptr<const tStatusDescription> _description;
  i32 _code = 0;
};

// For operations whose caller may leave the status out.
inline bool isFatal(const tStatus2* status) { return status != nullptr && status->isFatal(); }
inline i32* codeOf(tStatus2* status) { return status != nullptr ? &status->code() : nullptr; }

// Where codes come from. The line is the number by which a raise site is known in the field, so a site that has one
// gives it; any other site is known by its source line.
struct PLATFORM_API tOrigin {
  const char* component;
  const char* file;

  void raise(tStatus2& status, i32 code, i32 line = __builtin_LINE()) const;
  void raise(tStatus2* status, i32 code, i32 line = __builtin_LINE()) const;
  void raiseWith(tStatus2& status, i32 code, std::vector<tReportItem> items, i32 line = __builtin_LINE()) const;
};

// Runs a step that must happen whatever went before, such as a take-down, on a status of its own. The first error
// stays.
template <class Step>
void runAnyway(tStatus2& status, Step&& step) {
  tStatus2 own;
  std::forward<Step>(step)(own);
  status.merge(own);
}

}  // namespace nKTZEK100
