/*
 * Writes a resource identifier to an object stream as device, name and number; reading must keep
 * that order, since the fields follow one another.
 */
#include "platform/framework/identifiers.h"

namespace nKTWUL100 {

void tGeneralIdentifier::writeExternal(nKTKLM100::iObjectWriter& writer, i32& status) const {
  device.writeExternal(writer, status);
  writer.writeString(name, status);
  writer.writeI32(number, status);
}

void tGeneralIdentifier::readExternal(nKTKLM100::iObjectReader& reader, i32& status) {
  device.readExternal(reader, status);
  name = reader.readString(status);
  number = reader.readI32(status);
}

}  // namespace nKTWUL100
