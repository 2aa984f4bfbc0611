#pragma once

#include <map>

#include "sim/runs.h"
#include "sim/traffic.h"

namespace nSim {

// The chip that paces acquisitions and generations, and interrupts when they end or fail.
class tTimingController {
 public:
  static constexpr u32 kLastOffset = 10;

  tTimingController(iConverters& converters, const tFaults& faults)
      : acquisition(converters, faults), generation(converters, faults), _converters(converters) {}

  // False for an access that the chip does not decode.
  bool perform(tAccess& access);
  u32 getLatched(u32 window) const;

  void runUntil(u64 now);
  u64 getNextEventTime() const;
  bool isInterrupting() const;
  u32 getAIStatus() const { return acquisition.events; }
  u32 getAOStatus() const;

  void reset();

  tAcquisition acquisition;
  tGeneration generation;

 private:
  bool read(tAccess& access) const;
  void write(u32 window, u32 value, u64 now);
  void commandAI(u32 command);
  void commandAO(u32 command);
  void commandAODirectly(u32 command, u64 now);
  u32 getPair(u32 window) const;
  u32 getOutputCounter(u32 window) const;

  iConverters& _converters;
  u32 _window = 0;
  std::map<u32, u32> _latched;

  // A generation is a first segment, and further segments of one length.
  u32 _firstSegment = 0;
  u32 _furtherSegmentCount = 0;
  u64 _segmentLength = 1;
  // While the counters are held they show the same update, however long it takes to read their four halves.
  bool _areCountersHeld = false;
  u64 _heldProgress = 0;
};

}  // namespace nSim
