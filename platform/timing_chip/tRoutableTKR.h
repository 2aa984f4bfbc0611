#pragma once

#include "platform/routing/iRoutableResource.h"
#include "platform/timing_chip/tTKR.h"

namespace nKTTKRR100 {

using nKTZEK100::tStatus2;

// The timing controller's own multiplexers: counter inputs, pins, trigger bus and timebases. An attribute's handler is
// a register index. Attributes gather in the chip's shadows, and the commit writes the registers that changed.
class PLATFORM_API tRoutableTKR final : public nKTWEG210::iRoutableResource {
 public:
  tRoutableTKR(nKTTKR200::tTKR& chip, tStatus2& status) : _chip(chip) { _chip.isUsable(&status); }

  // kErrorIndexNotSupported for a field that is no multiplexer's, kErrorBadArgument for a value that does not fit.
  void setAttribute(u32 identifier, u32 value, tStatus2& status) override;
  void commit(tStatus2& status) override;

 private:
  nKTTKR200::tTKR& _chip;
};

}  // namespace nKTTKRR100
