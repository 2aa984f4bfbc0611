/*
 * Keeps the configured devices in one map from GUID to name and entry, behind one mutex. A
 * tConfiguredDevice adds its record when constructed and removes it when destroyed, while readers
 * reach the same store through the two interfaces that initialize leads to.
 */
#include "platform/config/tPEWConfiguration.h"

#include <algorithm>
#include <mutex>

namespace nKTPEF100 {
namespace {

using nKTBAZ100::tCaseInsensitiveWString;

constexpr nKTZEK100::tOrigin kOrigin{"configuration", "tPEWConfiguration"};

class tStore final : public tPEWConfiguration, IhixStorage, tDeviceConfiguration {
 public:
  const IhixStorage& getStorage() const override { return *this; }
  const tDeviceConfiguration& getDeviceConfiguration() const override { return *this; }

  tResult findDevice(const tGUID& device, tDeviceEntry& entry) const override {
    const std::lock_guard lock(_mutex);
    const auto found = _records.find(device);
    if (found == _records.end()) return kResultNoSuchDevice;
    // Copied under the lock, so the caller's entry stays valid after the device is removed.
    entry = found->second.entry;
    return kResultOK;
  }

  void getDeviceGuidByDeviceIdentifier(const tCaseInsensitiveWString& name, tGUID& device,
                                       tStatus2& status) const override {
    const std::lock_guard lock(_mutex);
    const auto found = findName(name);
    if (found == _records.end()) return kOrigin.raise(status, kErrorDeviceNotConfigured);
    if (status.isNotFatal()) device = found->first;
  }

  // The search for duplicates and the insertion share one lock, so two threads cannot both enter
  // the same name. An error already in the status also prevents the entry and gives false.
  bool add(const tGUID& device, const tCaseInsensitiveWString& name, tDeviceEntry entry, tStatus2& status) {
    const std::lock_guard lock(_mutex);
    if (_records.contains(device) || findName(name) != _records.end()) kOrigin.raise(status, kErrorBadArgument);
    if (status.isNotFatal()) _records.emplace(device, tRecord{name, std::move(entry)});
    return status.isNotFatal();
  }

  void remove(const tGUID& device) {
    const std::lock_guard lock(_mutex);
    _records.erase(device);
  }

 private:
  struct tRecord {
    tCaseInsensitiveWString name;
    tDeviceEntry entry;
  };
  using tRecords = std::map<tGUID, tRecord>;

  // The caller must hold _mutex. The map is ordered by GUID, so a name takes a linear search.
  tRecords::const_iterator findName(const tCaseInsensitiveWString& name) const {
    return std::find_if(_records.begin(), _records.end(), [&](const auto& each) { return each.second.name == name; });
  }

  mutable std::mutex _mutex;
  tRecords _records;
};

tStore store;

}  // namespace

tResult tDeviceEntry::getProperty(u32 property, u32& value) const {
  const auto found = properties.find(property);
  if (found == properties.end()) return kResultNoSuchProperty;
  value = found->second;
  return kResultOK;
}

tPEWConfiguration* tPEWConfiguration::initialize(std::nullptr_t, tStatus2& status) {
  return status.isFatal() ? nullptr : &store;
}

tConfiguredDevice::tConfiguredDevice(const tGUID& device, const tCaseInsensitiveWString& name, tDeviceEntry entry,
                                     tStatus2& status)
    : _device(device), _isEntered(store.add(device, name, std::move(entry), status)) {}

tConfiguredDevice::~tConfiguredDevice() {
  // An object refused for a taken GUID must not remove anything, or it would delete the record of
  // the device that holds that GUID.
  if (_isEntered) store.remove(_device);
}

}  // namespace nKTPEF100
