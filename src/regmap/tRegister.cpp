#include "regmap/tRegister.h"

#include "regmap/tRegMap.h"

namespace nKTVIBR100 {
namespace {

constexpr u32 kFailedRead = 0xFFFFFFFF;
constexpr u32 kUnsupportedRead = 0xDEADBEEF;

u32 refuse(const tRegMap& map, tStatus2* status, i32 line) {
  if (map.isUsable(status)) map.getTable().origin.raise(status, kErrorIndexNotSupported, line);
  return kUnsupportedRead;
}

}  // namespace

tRegister::tRegister(tRegMap& map, const tRegisterRow& row)
    : _map(map), _row(row), _allOnes(map.getTable().allOnes()) {}

void tRegister::flushLocked(tStatus2* status, bool) { refuse(_map, status, 21); }
void tRegister::flush(tStatus2* status, bool) { refuse(_map, status, 27); }
void tRegister::setField(u32, u32, tStatus2* status) { refuse(_map, status, 34); }
void tRegister::writeFieldLocked(u32, u32, tStatus2* status, bool) { refuse(_map, status, 42); }
void tRegister::writeField(u32, u32, tStatus2* status, bool) { refuse(_map, status, 50); }
u32 tRegister::getField(u32, tStatus2* status) { return refuse(_map, status, 56); }
u32 tRegister::readFieldLocked(u32, tStatus2* status) { return refuse(_map, status, 63); }
u32 tRegister::readField(u32, tStatus2* status) { return refuse(_map, status, 70); }

u32 tRegister::refresh(tStatus2* status) {
  _shadow = _map.isUsable(status) ? _map.readBoard(_row.path) : _allOnes;
  return _shadow;
}

void tRegister::resetShadow() {
  _shadow = _row.resetValue;
  _isDirty = false;
}

inline tField tRegister::findField(u32 field, tStatus2* status, i32 line) const {
  if (!_map.isUsable(status)) return kGap;
  if (field == 0) return tField{_allOnes, 0};
  if (field <= _row.fields.size() && _row.fields[field - 1].mask != 0) return _row.fields[field - 1];
  refuse(_map, status, line);
  return kGap;
}

u32 tRegister::fetchField(u32 field, tStatus2* status, i32 line, bool fromBoard, bool locked) {
  if (!_map.isUsable(status)) return kFailedRead;
  const tField found = findField(field, status, line);
  if (found.mask == 0) return _allOnes;

  u32 value = kFailedRead;
  const auto fetch = [&] { value = ((fromBoard ? refresh(status) : _shadow) & found.mask) >> found.shift; };
  if (fromBoard && locked) {
    runUnderBusLock(_map.getBus(), codeOf(status), fetch);
  } else {
    fetch();
  }
  return value;
}

u32 tNoShadowRegister::readFieldLocked(u32 field, tStatus2* status) {
  if (!isReadable(status)) return tRegister::readFieldLocked(field, status);
  return fetchField(field, status, _row.lines.readFieldLocked, /*fromBoard=*/true, /*locked=*/true);
}

u32 tNoShadowRegister::readField(u32 field, tStatus2* status) {
  if (!isReadable(status)) return tRegister::readField(field, status);
  return fetchField(field, status, _row.lines.readField, /*fromBoard=*/true, /*locked=*/false);
}

void tShadowedRegister::setField(u32 field, u32 value, tStatus2* status) {
  const tField found = findField(field, status, _row.lines.setField);
  if (found.mask != 0) insert(found, value);
}

u32 tShadowedRegister::getField(u32 field, tStatus2* status) {
  return fetchField(field, status, _row.lines.getField, /*fromBoard=*/false, /*locked=*/false);
}

u32 tShadowedRegister::readFieldLocked(u32 field, tStatus2* status) {
  return fetchField(field, status, _row.lines.readFieldLocked, isReadable(status), /*locked=*/true);
}

u32 tShadowedRegister::readField(u32 field, tStatus2* status) {
  return fetchField(field, status, _row.lines.readField, isReadable(status), /*locked=*/false);
}

inline bool tShadowedRegister::insert(tField field, u32 value) {
  const u32 word = ((_shadow & ~field.mask) | value << field.shift) & _allOnes;
  if (std::exchange(_shadow, word) == word) return false;
  if (_row.access != kReadOnly) _isDirty = true;
  return true;
}

void tWritableRegister::flushLocked(tStatus2* status, bool force) {
  if (_map.isUsable(status)) runUnderBusLock(_map.getBus(), codeOf(status), [&] { flush(status, force); });
}

void tWritableRegister::flush(tStatus2* status, bool force) {
  if (_map.isUsable(status)) writeIfDue(force);
}

inline void tWritableRegister::writeIfDue(bool force) {
  if (std::exchange(_isDirty, false) || force) _map.writeBoard(_row.path, _shadow);
}

void tWritableRegister::writeFieldLocked(u32 field, u32 value, tStatus2* status, bool force) {
  // Only a window takes two accesses that could be torn apart.
  if (_row.path.kind != tPath::kWindow) return writeField(field, value, status, force);
  const tField found = findField(field, status, _row.lines.writeFieldLocked);
  if (found.mask == 0) return;
  runUnderBusLock(_map.getBus(), codeOf(status), [&] {
    insert(found, value);
    writeIfDue(force);
  });
}

void tWritableRegister::writeField(u32 field, u32 value, tStatus2* status, bool force) {
  const tField found = findField(field, status, _row.lines.writeField);
  if (found.mask == 0) return;
  // Writing the whole register with the value that its shadow holds does not even flush what is pending.
  if (insert(found, value) || field != 0 || force) writeIfDue(force);
}

}  // namespace nKTVIBR100
