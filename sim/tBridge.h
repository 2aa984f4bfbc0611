#pragma once

#include <vector>

#include "sim/faults.h"
#include "sim/tRandom.h"
#include "sim/traffic.h"

namespace nSim {

// The bus bridge of a Larx board, and the configuration port of the FPGA behind it.
class tBridge {
 public:
  tBridge(const tFaults& faults, u64 seed);

  // False for an access that is not decoded, or data that the port had no room for.
  bool perform(tAccess& access);

  bool isConfigured() const { return _isConfigured; }
  // Configured, and the bridge passes accesses on to it.
  bool isFPGAReachable() const { return _isConfigured && _isWindowOpen; }
  void preload() { _isConfigured = _isWindowOpen = true; }
  void reset();

  std::vector<u8> expectedImage;
  u8 version;
  // 0 stands for room that varies from one look to the next.
  u8 fixedRoom = 0;

 private:
  bool accessBridge(tAccess& access);
  bool accessFPGA(tAccess& access);
  bool takeData(const tAccess& access);
  u32 getTransferStatus() const;
  u32 offerRoom();

  const tFaults& _faults;
  tRandom _random;
  bool _isWindowOpen = false;
  bool _isTransferEnabled = false;
  bool _isReceiving = false;
  bool _isConfigured = false;
  u32 _room = 0;
  std::size_t _receivedCount = 0;
  bool _hasMatchedSoFar = true;
};

}  // namespace nSim
