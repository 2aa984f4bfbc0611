#pragma once

#include "platform/timing_chip/tTKR.h"

namespace nKTTKR200 {

// Would hand the counters' interrupts to their tasks. This platform runs no counter tasks, and the module programs
// Interrupt_Control and attaches its AI and AO callbacks itself, so the dispatcher leaves the chip alone: it only
// insists on a working one.
class PLATFORM_API tInterruptDispatcher : public tHeapObject {
 public:
  tInterruptDispatcher(u32 /*outputPolarity*/, u32 /*outputSelect*/, u32 /*passThrough0Polarity*/,
                       u32 /*passThrough1Polarity*/, const tTKR& chip, u32 /*shared*/, tStatus2& status) {
    chip.isUsable(&status);
  }
};

}  // namespace nKTTKR200
