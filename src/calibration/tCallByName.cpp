#include "calibration/tCallByName.h"

#include "core/trace.h"
#include "platform/os/text.h"

namespace nKTVIBR100 {
namespace {

constexpr tOrigin kOrigin{kComponentName, "tCallByName"};

}  // namespace

const nKTPEF100::tPEWConfiguration* tLazyConfiguration::get(tStatus2& status) {
  if (status.isFatal()) return nullptr;
  const std::lock_guard lock(_mutex);
  if (_configuration == nullptr) {
    _configuration = nKTPEF100::tPEWConfiguration::initialize(nullptr, status);
    if (_configuration != nullptr) _configuration->enableHIXChangeDetection(status);
  }
  return _configuration;
}

tCallByName::tCallByName(tLazyConfiguration& configuration, const char* deviceName, i32* statusCode,
                         const char* function)
    : _deviceName(deviceName), _statusCode(statusCode), _function(function) {
  if (deviceName == nullptr) {
    kOrigin.raise(_status, kErrorNullPointer);
  } else if (const auto* opened = configuration.get(_status)) {
    const nKTBAZ100::tCaseInsensitiveWString identifier(deviceName);
    opened->getDeviceConfiguration().getDeviceGuidByDeviceIdentifier(identifier, _device, _status);
  }
}

// The arguments are left out: a value may be part of a password.
tCallByName::~tCallByName() {
  if (_statusCode != nullptr) {
    *_statusCode = _status.getCode();
  } else if (hasFailed()) {
    const char* name = _deviceName != nullptr ? _deviceName : "";
    trace(kOrigin, oskSPrintf("%s on \"%s\" failed with %s", _function, name, _status.toString().c_str()));
  }
}

}  // namespace nKTVIBR100
