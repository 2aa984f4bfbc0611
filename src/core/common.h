#pragma once

// What every file of the module needs: the platform's everyday names and the module's status codes.

#include "core/statusCodes.h"
#include "platform/broker/externalization.h"
#include "platform/broker/tGUID.h"
#include "platform/diagnostics/tStatus2.h"

// Marks the public classes and functions; the rest of the module is hidden.
#define ZIDERAV_API __attribute__((visibility("default")))
// Keeps a member of a public class out of the library's interface, for what only the module itself calls. Members
// defined in the class are hidden already.
#define ZIDERAV_INTERNAL __attribute__((visibility("hidden")))

namespace nKTVIBR100 {

using ::isFatal;
using nKTKLM100::checkedCast;
using nKTKLM100::newInstanceAs;
using nKTKLM100::objectCast;
using nKTKLM100::tBrokerClass;
using nKTKLM100::tGUID;
using nKTKLM100::tObject;
using nKTZEK100::codeOf;
using nKTZEK100::isFatal;
using nKTZEK100::runAnyway;
using nKTZEK100::tOrigin;
using nKTZEK100::tStatus2;

constexpr const char* kComponentName = "ziderav";

// A forced access to a register or an EEPROM reaches the hardware, whatever a shadow holds.
constexpr bool kForced = true;
constexpr bool kNotForced = false;

// For code that many classes share: the origin of the class with this qualified name.
constexpr tOrigin originOfClass(const char* className) {
  return {kComponentName, className + std::string_view(className).rfind(':') + 1};
}

}  // namespace nKTVIBR100
