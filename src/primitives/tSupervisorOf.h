#pragma once

#include "primitives/leafPools.h"
#include "primitives/tSupervisorFrame.h"

namespace nKTVIBR100 {

// A supervisor that keeps settings but has no hardware object of its own.
template <class Self, class Settings>
class tSupervisorWithSettings : public tBrokerClass<Self, tSupervisorFrame> {
 public:
  static constexpr const char* kClassName = Settings::kSupervisorClassName;
  // Self hides this with its own where it differs.
  static constexpr tSupervisorTraits kTraits{};

  tSupervisorWithSettings() : tBrokerClass<Self, tSupervisorFrame>(Self::kTraits, originOfClass(kClassName)) {}

  void updateSettings(const nKTWUL100::iPrimitiveSettings& settings, tStatus2& status) override {
    const Settings* incoming = objectCast<Settings>(&settings);
    if (!this->require(incoming, Self::kTraits.wrongSettingsCode, status)) return;
    if constexpr (Self::kTraits.intake == tIntake::kCopy) {
      _settings = *incoming;
    } else {
      _settings.merge(*incoming);
      if constexpr (Self::kTraits.intake == tIntake::kMergeExceptIdentifier) {
        _settings.resourceIdentifier = incoming->resourceIdentifier;
      }
    }
  }

 protected:
  const Settings& settings() const { return _settings; }

 private:
  Settings _settings;
};

// The supervisor of a primitive. It states only how it differs from the frame: kTraits, and the on... operations that
// do something. A hardware object that is tConfiguredBy the settings has them for as long as it is reserved. One that
// can run or be armed has bringToRest(status), which stops and disarms it as a stop and an uncommit would, and writes
// nothing when it is idle; it is called before each release, so that no task leaves its board running.
template <class Self, class Settings, class Hardware>
class tSupervisorOf : public tSupervisorWithSettings<Self, Settings> {
 public:
  ~tSupervisorOf() override { tSupervisorOf::releaseHardware(); }

  // Null unless reserved.
  Hardware* getHardware() const { return _hardware; }

 protected:
  // For the on... operations that the frame calls only while the object is held.
  Hardware& hardware() const { return *_hardware; }

 private:
  static constexpr bool kTakesSettings = requires(Hardware & hardware, Settings& settings) {
    hardware.setSettings(settings);
  };
  static constexpr bool kRests = requires(Hardware & hardware, tStatus2& status) { hardware.bringToRest(status); };

  void acquireHardware(tStatus2& status) final {
    if (_hardware != nullptr) {
      if (!SharedHardware<Hardware>) this->_origin.raise(status, kErrorDeviceBusy);
      return;
    }
    iLeafResourcePool* leaf = this->reserveResource(this->settings().resourceIdentifier.get(), status);
    const auto* own = checkedCast<tPrimitiveLeafResourcePool<Hardware>>(leaf, status.code());
    if (own == nullptr) return;
    _hardware = &own->getHardware();
    if constexpr (kTakesSettings) _hardware->setSettings(this->settings());
  }

  void restHardware() final {
    if constexpr (kRests) {
      tStatus2 dropped;
      if (_hardware != nullptr) _hardware->bringToRest(dropped);
    }
  }

  void releaseHardware() final {
    restHardware();
    if constexpr (kTakesSettings) {
      if (_hardware != nullptr) _hardware->withdrawSettings(this->settings());
    }
    _hardware = nullptr;
    this->releaseResource();
  }

  bool lacksHardware() const final { return _hardware == nullptr; }

  Hardware* _hardware = nullptr;
};

// The whole supervisor of a primitive that does all its work at commit.
template <class Settings, class Hardware, tSupervisorTraits kDifferences = tSupervisorTraits{}>
class tCommitOnlySupervisor final
    : public tSupervisorOf<tCommitOnlySupervisor<Settings, Hardware, kDifferences>, Settings, Hardware> {
 public:
  static constexpr tSupervisorTraits kTraits = kDifferences;

 private:
  void onCommit(tStatus2& status) override { this->hardware().commit(status); }
};

}  // namespace nKTVIBR100
