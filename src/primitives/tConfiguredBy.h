#pragma once

#include "core/common.h"

namespace nKTVIBR100 {

// The base of a hardware object that reads settings. They belong to the supervisor that has reserved it, so they are
// there whenever that supervisor calls.
template <class Settings>
class tConfiguredBy : public tHeapObject {
 public:
  virtual ~tConfiguredBy() = default;

  void setSettings(const Settings& settings) { _settings = &settings; }
  // Leaves the settings of another holder alone.
  void withdrawSettings(const Settings& settings) {
    if (_settings == &settings) _settings = nullptr;
  }

 protected:
  bool hasSettings() const { return _settings != nullptr; }
  const Settings& settings() const { return *_settings; }

 private:
  const Settings* _settings = nullptr;
};

}  // namespace nKTVIBR100
