#include "platform/diagnostics/tStatus2.h"

#include "platform/os/text.h"

namespace nKTZEK100 {

const tStatusDescription* tStatus2::getDescription() const {
  // A plain error may have replaced the warning that was described.
  return _description && _description->code == _code ? _description.get() : nullptr;
}

std::string tStatus2::toString() const {
  const tStatusDescription* description = getDescription();
  if (description == nullptr) return std::to_string(_code);
  return oskSPrintf("%d (%s, %s:%d)", _code, description->component.c_str(), description->file.c_str(),
                    description->line);
}

bool tStatus2::raise(i32 code, const char* component, const char* file, i32 line, std::vector<tReportItem> items) {
  if (!shouldStoreCode(code)) return false;
  _code = code;
  _description =
      std::make_shared<tStatusDescription>(tStatusDescription{code, component, file, line, std::move(items)});
  return true;
}

void tOrigin::raise(tStatus2& status, i32 code, i32 line) const { status.raise(code, component, file, line); }

void tOrigin::raise(tStatus2* status, i32 code, i32 line) const {
  if (status != nullptr) raise(*status, code, line);
}

void tOrigin::raiseWith(tStatus2& status, i32 code, std::vector<tReportItem> items, i32 line) const {
  status.raise(code, component, file, line, std::move(items));
}

}  // namespace nKTZEK100
