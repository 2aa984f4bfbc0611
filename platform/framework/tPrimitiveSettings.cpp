/*
 * Stores the runtime primitive identifier and passes it through object streams. A fatal status
 * leaves the stored identifier as it was, both in the setter and after a failed read.
 */
#include "platform/framework/tPrimitiveSettings.h"

namespace nKTWUL100 {

void tPrimitiveSettings::setRuntimePrimitiveID(u32 id, tStatus2& status) {
  if (status.isNotFatal()) _runtimePrimitiveID = id;
}

u32 tPrimitiveSettings::getRuntimePrimitiveID(tStatus2& /*status*/) const { return _runtimePrimitiveID; }

void tPrimitiveSettings::writeExternal(nKTKLM100::iObjectWriter& writer, i32& status) const {
  writer.writeU32(_runtimePrimitiveID, status);
}

void tPrimitiveSettings::readExternal(nKTKLM100::iObjectReader& reader, i32& status) {
  const u32 id = reader.readU32(status);
  if (!isFatal(status)) _runtimePrimitiveID = id;
}

}  // namespace nKTWUL100
