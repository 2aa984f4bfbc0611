/*
 * Implements a value made of a GUID, a name and a number: guarded setters, comparison, hashing,
 * cloning and streaming. Equality looks at all three parts and the hash at the GUID alone, so
 * equal identifiers have equal hashes.
 */
#include "core/tTimerIdentifier.h"

#include "core/tModuleStatic.h"

namespace nKTVIBR100 {

static tRegistered<tTimerIdentifier> registration;

tTimerIdentifier::tTimerIdentifier(const tGUID& guid, std::string name, i32 instanceNumber)
    : _guid(guid), _name(std::move(name)), _instanceNumber(instanceNumber) {}

void tTimerIdentifier::setGUID(const tGUID& guid, tStatus2& status) {
  if (status.isNotFatal()) _guid = guid;
}

void tTimerIdentifier::setString(const std::string& name, tStatus2& status) {
  if (status.isNotFatal()) _name = name;
}

void tTimerIdentifier::setInstanceNumber(i32 instanceNumber, tStatus2& status) {
  if (status.isNotFatal()) _instanceNumber = instanceNumber;
}

bool tTimerIdentifier::operator==(const tTimerIdentifier& other) const {
  return _guid == other._guid && _name == other._name && _instanceNumber == other._instanceNumber;
}

// Identifiers that share a GUID but differ in name or number collide here, and operator== then
// tells them apart.
u32 tTimerIdentifier::getHashCode() const {
  const auto words = _guid.getWords();
  return words[0] ^ words[1] ^ words[2] ^ words[3];
}

nKTKLM100::iCloneable* tTimerIdentifier::clone(i32& status) const { return cloneOf(*this, status); }

void tTimerIdentifier::writeExternal(nKTKLM100::iObjectWriter& writer, i32& status) const {
  if (isFatal(status)) return;
  _guid.writeExternal(writer, status);
  writer.writeString(_name, status);
  writer.writeI32(_instanceNumber, status);
}

// Reads in the order in which writeExternal writes: GUID, name, number. Changing one side alone
// makes the other misread the stream.
void tTimerIdentifier::readExternal(nKTKLM100::iObjectReader& reader, i32& status) {
  if (isFatal(status)) return;
  _guid.readExternal(reader, status);
  _name = reader.readString(status);
  _instanceNumber = reader.readI32(status);
}

}  // namespace nKTVIBR100
