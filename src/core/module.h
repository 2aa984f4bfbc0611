#pragma once

#include "core/common.h"

namespace nKTVIBR100 {

enum tLoaderReason : u32 { kProcessDetach, kProcessAttach, kThreadAttach, kThreadDetach };

enum tModuleEvent : u32 { kEventLoad, kEventUnload, kEventStart, kEventStop, kEventThreadAttach, kEventThreadDetach };

// Answers a status code.
i32 handleModuleEvent(u32 event);

}  // namespace nKTVIBR100

// The loader calls this, one call at a time, with a tLoaderReason. Zero means that the module refuses.
extern "C" ZIDERAV_API int dllEntryPoint(void* module, u32 reason, void* reserved);
