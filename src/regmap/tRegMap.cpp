#include "regmap/tRegMap.h"

namespace nKTVIBR100 {
namespace {

constexpr u32 kWindowAddressPort = 18;
constexpr u32 kWindowDataPort = 22;

}  // namespace

tRegMap::tRegMap(const tRegisterTable& table, u32 deviceNumber, u32 addressSpaceArgument, tStatus2* status)
    : _table(table) {
  for (const tRegisterRow& row : table.rows) {
    auto& place = _storage[row.index];
    if (!row.hasShadow) {
      _registers[row.index] = &place.emplace<tNoShadowRegister>(*this, row);
    } else if (row.access == kReadOnly) {
      _registers[row.index] = &place.emplace<tShadowedRegister>(*this, row);
    } else {
      _registers[row.index] = &place.emplace<tWritableRegister>(*this, row);
    }
  }
  bind(deviceNumber, addressSpaceArgument, status);
  if (_bus != nullptr) resetShadows(status);
}

tRegMap::~tRegMap() {
  if (_bus == nullptr) return;
  _bus->releaseAddressSpace(&_addressSpace);
  _device->releaseBus(&_bus, 0);
}

void tRegMap::bind(u32 deviceNumber, u32 addressSpaceArgument, tStatus2* status) {
  iDeviceTree* tree = iDeviceTree::getDeviceTree();
  if (isFatal(status) || tree == nullptr) return;
  _device = tree->getDevice(deviceNumber, codeOf(status));
  if (_device == nullptr) return;
  _bus = _device->getBus(codeOf(status));
  if (!isUsable(status)) return;
  _addressSpace = _bus->mapAddressSpace(0, 0, addressSpaceArgument, codeOf(status));
  if (_addressSpace == 0) _device->releaseBus(&_bus, 0);
}

void tRegMap::resetShadows(tStatus2* status) {
  if (!isUsable(status)) return;
  for (const tRegisterRow& row : _table.rows) _registers[row.index]->resetShadow();
}

tRegister* tRegMap::findRegister(u32 identifier, tStatus2* status, i32 line) const {
  if (!isUsable(status)) return nullptr;
  const u32 index = tFieldID::decode(identifier).index;
  if (index < _table.rows.size()) return _registers[index];
  _table.origin.raise(status, kErrorIndexNotSupported, line);
  return nullptr;
}

void tRegMap::markDirty(u32 identifier, tStatus2* status) {
  if (tRegister* found = findRegister(identifier, status, _table.lines.markDirty)) found->setDirty(true);
}

void tRegMap::clearDirty(u32 identifier, tStatus2* status) {
  if (tRegister* found = findRegister(identifier, status, _table.lines.clearDirty)) found->setDirty(false);
}

bool tRegMap::isDirty(u32 identifier, tStatus2* status) const {
  const tRegister* found = findRegister(identifier, status, _table.lines.isDirty);
  return found != nullptr && found->isDirty();
}

void tRegMap::setRouteField(u32 identifier, u32 value, tStatus2* status, bool force) {
  if (!isUsable(status)) return;
  const auto [index, field] = tFieldID::decode(identifier);
  if (index < _table.rows.size()) return _registers[index]->writeField(field, value, status, force);
  tOrigin{kComponentName, _table.origin.file}.raise(status, kErrorIndexNotSupported, _table.lines.setRouteField);
}

void tRegMap::synchronize(tStatus2* status) {
  if (_bus != nullptr) return _bus->synchronize(codeOf(status));
  _table.origin.raise(status, kErrorDeviceNotFound, _table.lines.noBus);
}

u32 tRegMap::readBoard(tPath path) {
  if (_table.width == 32) return _bus->read32(_addressSpace, path.address, kBusReadFlags);
  if (path.kind == tPath::kDirect) return _bus->read16(_addressSpace, path.address, kBusReadFlags);
  _bus->write16(_addressSpace, kWindowAddressPort, path.address, kBusWriteFlags);
  return _bus->read16(_addressSpace, kWindowDataPort, kBusReadFlags);
}

void tRegMap::writeBoard(tPath path, u32 value) {
  if (_table.width == 32) return _bus->write32(_addressSpace, path.address, value, kBusWriteFlags);
  if (path.kind == tPath::kDirect) return _bus->write16(_addressSpace, path.address, value, kBusWriteFlags);
  _bus->write16(_addressSpace, kWindowAddressPort, path.address, kBusWriteFlags);
  _bus->write16(_addressSpace, kWindowDataPort, value, kBusWriteFlags);
}

}  // namespace nKTVIBR100
