/*
 * Simulates the bridge's registers and the byte stream that configures the FPGA. A driver begins a
 * configuration through the FPGA's region, enables transfers, polls the status and the room, and
 * writes the image to the data port in portions that fit. The FPGA counts as configured once the
 * bytes received equal the expected image, and accesses reach it only while the device window is
 * open too. Faults alter the status, the room or the final result.
 */
#include "sim/tBridge.h"

#include "platform/os/iBoard.h"
#include "sim/bits.h"

namespace nSim {
namespace {

enum tBridgeOffset : u32 {
  kDeviceWindow = 0x0C0,
  kConfigurationWindow = 0x0C4,
  kWindowBase = 0x314,
  kTransferControl = 0x700,
  kLastTransferSetting = 0x718,
  kTransferStatus = 0x73C,
  kPortRoom = 0x741,
  kDataPort = 0x780,
};
enum tFPGAOffset : u32 { kConfiguration = 0x000, kLogicReset = 0x002, kVersion = 0x280 };

constexpr u32 kWindowBaseValue = 0xD400'0000;
constexpr u32 kWindowEnable = bit(7);
constexpr u32 kTransferEnable = bit(0);
constexpr u32 kTransferFailed = bit(15);
constexpr u32 kTransferReady = bit(23);
constexpr u32 kBeginConfiguration = bit(0);
constexpr u32 kConfigurationDone = bit(16);
constexpr tBitField kVersionField{24, 8};

constexpr u8 kShippedVersion = 0x08;
constexpr u32 kPortDepth = 32;
constexpr std::size_t kMadeUpImageSize = 1001;

// The port takes image bytes with their bits reversed: 0x06 comes out as 0x60. Only the low eight
// bits of the argument count, so a caller need not mask it.
u8 mirrored(u32 byte) {
  u32 result = 0;
  for (u32 position = 0; position < 8; ++position) result = result << 1 | (byte >> position & 1);
  return static_cast<u8>(result);
}

bool answer(tAccess& access, u32 width, u32 value) {
  if (access.isWrite || access.width != width) return false;
  access.value = value;
  return true;
}

}  // namespace

tBridge::tBridge(const tFaults& faults, u64 seed)
    : expectedImage(kMadeUpImageSize), version(kShippedVersion), _faults(faults), _random(seed) {
  tRandom content;
  for (u8& byte : expectedImage) byte = static_cast<u8>(content.next());
}

bool tBridge::perform(tAccess& access) {
  if (access.region == iBoard::kBridge) return accessBridge(access);
  return access.region == iBoard::kFPGAConfiguration && accessFPGA(access);
}

void tBridge::reset() { _isWindowOpen = _isTransferEnabled = _isReceiving = _isConfigured = false; }

bool tBridge::accessBridge(tAccess& access) {
  if (access.offset == kDataPort) return takeData(access);
  if (access.offset == kPortRoom) return answer(access, 8, offerRoom());
  if (access.offset == kTransferStatus) return answer(access, 32, getTransferStatus());
  if (access.offset == kWindowBase) return answer(access, 32, kWindowBaseValue);
  // The registers from here on are write-only, 32 bits wide and aligned; a read of one is not
  // decoded.
  if (!access.isWrite || access.width != 32 || access.offset % 4 != 0) return false;
  if (access.offset == kDeviceWindow) _isWindowOpen = (access.value & kWindowEnable) != 0;
  if (access.offset == kTransferControl) _isTransferEnabled = (access.value & kTransferEnable) != 0;
  return access.offset == kDeviceWindow || access.offset == kConfigurationWindow ||
         (access.offset >= kTransferControl && access.offset <= kLastTransferSetting);
}

bool tBridge::accessFPGA(tAccess& access) {
  if (!access.isWrite) {
    if (access.offset == kVersion) return answer(access, 32, _isConfigured ? kVersionField.place(version) : ~u32{0});
    return access.offset == kConfiguration && answer(access, 32, _isConfigured ? kConfigurationDone : 0);
  }
  if (access.width != 16) return false;
  if (access.offset != kConfiguration) return access.offset == kLogicReset;
  // Clearing the bit ends reception but keeps a finished configuration. Setting it discards the
  // configuration and the room, so the port has to be asked for room again before it takes data.
  _isReceiving = (access.value & kBeginConfiguration) != 0;
  if (_isReceiving) {
    _isConfigured = false;
    _hasMatchedSoFar = true;
    _receivedCount = _room = 0;
  }
  return true;
}

bool tBridge::takeData(const tAccess& access) {
  const u32 count = access.width / 8;
  // Data uses up the room of the latest offer: after an offer of 5, two 16-bit writes leave 1, and
  // a third is refused whole.
  if (!access.isWrite || !_isReceiving || count > 2 || count > _room) return false;
  _room -= count;
  for (u32 i = 0; i < count; ++i, ++_receivedCount) {
    _hasMatchedSoFar = _hasMatchedSoFar && _receivedCount < expectedImage.size() &&
                       expectedImage[_receivedCount] == mirrored(access.value >> (8 * i));
  }
  // Evaluated after each write, so a byte beyond the end of the image undoes the configuration.
  _isConfigured = _hasMatchedSoFar && _receivedCount == expectedImage.size() && !_faults.has(tFault::kFPGANeverDone);
  return true;
}

u32 tBridge::getTransferStatus() const {
  if (_faults.has(tFault::kBridgeError) || (_faults.has(tFault::kTransferError) && _receivedCount != 0)) {
    return kTransferFailed;
  }
  return _isTransferEnabled && _isReceiving && !_faults.has(tFault::kBridgeNeverReady) ? kTransferReady : 0;
}

u32 tBridge::offerRoom() {
  // Gives 0 to 32, so a driver has to cope with finding no room.
  _room = fixedRoom != 0 ? fixedRoom : _random.next() % (kPortDepth + 1);
  if (_faults.has(tFault::kPortNeverHasRoom)) _room = 0;
  return _room;
}

}  // namespace nSim
