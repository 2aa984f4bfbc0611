#include "calibration/tSinglePrimitiveRuntime.h"

#include <algorithm>

namespace nKTVIBR100 {

using nKTWUL100::tFixedSizeControlParameterBlock;

tSinglePrimitiveRuntime::~tSinglePrimitiveRuntime() {
  tStatus2 dropped;
  close(dropped);
}

void tSinglePrimitiveRuntime::open(tStatus2& status) {
  close(status);
  _runtime.create(_hostName, status);
  if (status.isFatal()) return;

  _primitiveID = _runtime.newPrimitiveID(status);
  addPrimitive(status);
  _runtime.applyChanges(status);
  _runtime->link(status);
  _runtime->reserve(status);
  _runtime->control({_primitiveID, nKTWUL100::kControlCommit}, nullptr, nullptr, status);
  _committed = status.isNotFatal();
}

void tSinglePrimitiveRuntime::close(tStatus2& status) {
  if (status.isFatal() || !_runtime) return;
  if (std::exchange(_committed, false)) {
    _runtime->control({_primitiveID, nKTWUL100::kControlUncommit}, nullptr, nullptr, status);
  }
  _runtime.destroy(status);
}

void tSinglePrimitiveRuntime::exchange(u32 code, tFields fields, std::span<const u8> data, std::span<u8> result,
                                       tStatus2& status) {
  if (!_committed) _origin.raise(status, kErrorRuntimeNotOpen);

  std::size_t inputSize = data.size();
  for (const tField& field : fields) inputSize += field.size;
  tFixedSizeControlParameterBlock in(inputSize, status);
  tFixedSizeControlParameterBlock out(result.size(), status);
  for (const tField& field : fields) storeLittleEndian(in.takeForWriting(field.size, status), field.value);
  in.writeBytes(data, status);
  if (status.isFatal()) return;

  _runtime->control({_primitiveID, code}, inputSize != 0 ? &in : nullptr, result.empty() ? nullptr : &out, status);
  std::copy_n(out.getStorage().begin(), result.size(), result.begin());
}

}  // namespace nKTVIBR100
