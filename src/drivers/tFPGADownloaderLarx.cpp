#include "drivers/tFPGADownloaderLarx.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "core/pollUntil.h"
#include "core/timers.h"

namespace nKTVIBR100 {
namespace {

constexpr tOrigin kOrigin{kComponentName, "tFPGADownloaderLarx"};

constexpr u32 kOwnRegisters = 0;
constexpr u32 kBaseAddressRegister = 1;
constexpr u32 kBridgeIndex = 2;
constexpr u32 kFPGAIndex = 3;

// The bridge. It shows the FPGA at the board's address through one window for the download and another afterwards.
constexpr u32 kWorkingWindow = 0x0C0;
constexpr u32 kDownloadWindow = 0x0C4;
constexpr u32 kBoardAddress = 0x314;
constexpr u32 kWindowOn = 0xB0;
constexpr u32 kDownloadWindowAddressBits = 0xFFFFFF00;
constexpr u32 kWorkingWindowAddressBits = 0xFFFFFFB0;

constexpr std::pair<u32, u32> kTransferSetUp[] = {
    {0x700, 0x80000000}, {0x704, 0x10}, {0x708, 0x180000}, {0x70C, 0xE20700},
    {0x714, 0xE70240},   {0x710, 0},    {0x718, 0},        {0x700, 1},
};
constexpr u32 kTransferStatus = 0x73C;
constexpr u32 kTransferFailed = 1 << 15;
constexpr u32 kTransferReady = 1 << 23;
constexpr u32 kRoom = 0x741;  // bytes
constexpr u32 kDataPort = 0x780;

// The FPGA.
constexpr u32 kConfiguration = 0x000;
constexpr u32 kConfigured = 0x10000;
constexpr u32 kConfigurationHighHalf = 0x002;
constexpr u32 kVersion = 0x280;  // in the top byte
constexpr u32 kOldestVersion = 0x04;
constexpr u32 kNewestVersion = 0x14;

constexpr u32 kSettleMilliseconds = 11;
constexpr u32 kReadyPolls = 11;
constexpr u32 kRoomPolls = 999;
constexpr u32 kChunkLimit = 1000000;

constexpr u32 kBlockFlags = 4;
constexpr u32 kBlockAlignment = 8;

// The FPGA takes each byte least significant bit first.
constexpr u8 mirror(u8 byte) {
  u8 mirrored = 0;
  for (u32 bit = 0; bit < 8; ++bit) mirrored |= (byte >> bit & 1) << (7 - bit);
  return mirrored;
}

void pause() { sleepFor<tTimerPrecise>(1, kMilliseconds); }

void settle() { sleepFor<tTimerPrecise>(kSettleMilliseconds, kMilliseconds); }

struct tFileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// Negative when it cannot be told. A directory may open and even seek, but then its first byte cannot be read.
long sizeOf(std::FILE* file) {
  if (std::fgetc(file) == EOF && std::ferror(file) != 0) return -1;
  const long size = std::fseek(file, 0, SEEK_END) == 0 ? std::ftell(file) : -1;
  return std::fseek(file, 0, SEEK_SET) == 0 ? size : -1;
}

}  // namespace

tFPGADownloaderLarx::tWindow::tWindow(iBus& bus, u32 kind, u32 index, i32& status) : _bus(bus) {
  if (!isFatal(status)) _space = _bus.mapAddressSpace(kind, index, 0, &status);
}

tFPGADownloaderLarx::tWindow::~tWindow() {
  if (_space != 0) _bus.releaseAddressSpace(&_space);
}

tFPGADownloaderLarx::tFPGADownloaderLarx(iBus& bus, tStatus2& status)
    : _bus(bus), _base(bus, kOwnRegisters, 0, status.code()) {}

void tFPGADownloaderLarx::readFile(const std::string& path, tStatus2& status) {
  if (status.isFatal()) return;
  const std::unique_ptr<std::FILE, tFileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) return kOrigin.raise(status, kErrorBitstreamOpen);
  const long end = sizeOf(file.get());
  if (end < 0 || std::cmp_greater(end, std::numeric_limits<u32>::max())) {
    return kOrigin.raise(status, kErrorBitstreamSeek);
  }

  const auto size = static_cast<std::size_t>(end);
  _bitstream = {};
  _memory.allocate(size, kBlockFlags, kBlockAlignment, &status.code());
  if (status.isFatal() || size == 0) return;
  if (std::fread(_memory.getPointer(), 1, size, file.get()) != size) return kOrigin.raise(status, kErrorBitstreamRead);
  _bitstream = {static_cast<const u8*>(_memory.getPointer()), size};
}

void tFPGADownloaderLarx::download(tStatus2& status) {
  if (status.isFatal()) return;
  i32 mapping = 0;
  const tWindow bridge(_bus, kBaseAddressRegister, kBridgeIndex, mapping);
  const tWindow fpga(_bus, kBaseAddressRegister, kFPGAIndex, mapping);
  if (isFatal(mapping)) return kOrigin.raise(status, kErrorBridgeNotMapped);
  program(bridge, fpga, status);
}

void tFPGADownloaderLarx::program(const tWindow& bridge, const tWindow& fpga, tStatus2& status) const {
  prepare(bridge);
  for (const auto& [offset, value] : kTransferSetUp) bridge.write32(offset, value);
  fpga.write16(kConfiguration, 1);
  settle();
  waitUntilReady(bridge, status);
  if (status.isFatal()) return;

  u32 chunkCount = 0;
  for (std::span<const u8> left = _bitstream; !left.empty() && chunkCount < kChunkLimit; ++chunkCount) {
    const std::size_t size = std::min<std::size_t>(left.size(), waitForRoom(bridge, status));
    if (status.isFatal()) return;
    sendChunk(bridge, left.first(size));
    left = left.subspan(size);
  }
  if (chunkCount == kChunkLimit) kOrigin.raise(status, kErrorTooManyChunks);

  // The FPGA is taken out of its configuration mode even if the bitstream has not worked.
  settle();
  if (fpga.read32(kConfiguration) != kConfigured) kOrigin.raise(status, kErrorFPGANotConfigured);
  fpga.write16(kConfiguration, 0);
  fpga.write16(kConfigurationHighHalf, 0);
  fpga.write16(kConfigurationHighHalf, 0xFFFF);
  if (status.isNotFatal()) configureBridge(bridge);
  const u32 version = fpga.read32(kVersion) >> 24;
  if (version < kOldestVersion || version > kNewestVersion) kOrigin.raise(status, kErrorFPGAVersion);
}

void tFPGADownloaderLarx::prepare(const tWindow& bridge) {
  bridge.write32(kDownloadWindow, (bridge.read32(kBoardAddress) & kDownloadWindowAddressBits) | kWindowOn);
  bridge.write32(kWorkingWindow, 0);
}

void tFPGADownloaderLarx::configureBridge(const tWindow& bridge) {
  const u32 address = bridge.read32(kBoardAddress);
  bridge.write32(kDownloadWindow, 0);
  bridge.write32(kWorkingWindow, (address & kWorkingWindowAddressBits) | kWindowOn);
}

void tFPGADownloaderLarx::waitUntilReady(const tWindow& bridge, tStatus2& status) {
  u32 word = 0;
  u32 readCount = 0;
  const auto hasAnswered = [&] {
    word = bridge.read32(kTransferStatus);
    ++readCount;
    return (word & (kTransferFailed | kTransferReady)) != 0;
  };
  // The last read decides, so nothing waits after it.
  const auto pauseBeforeNextRead = [&] {
    if (readCount < kReadyPolls) pause();
  };
  if (!pollUntil(hasAnswered, kReadyPolls, pauseBeforeNextRead)) kOrigin.raise(status, kErrorBridgeTimeout);
  if ((word & kTransferFailed) != 0) kOrigin.raise(status, kErrorBridgeTransfer);
}

u8 tFPGADownloaderLarx::waitForRoom(const tWindow& bridge, tStatus2& status) {
  u8 room = 0;
  const auto hasAnswered = [&] {
    if ((bridge.read32(kTransferStatus) & kTransferFailed) != 0) kOrigin.raise(status, kErrorBridgeTransfer);
    if (status.isNotFatal()) room = bridge.read8(kRoom);
    return room != 0 || status.isFatal();
  };
  const auto noPause = [] {};
  if (!pollUntil(hasAnswered, kRoomPolls, noPause, tAtLimit::kLookAndGiveUp)) {
    kOrigin.raise(status, kErrorBridgeTimeout);
  }
  return room;
}

void tFPGADownloaderLarx::sendChunk(const tWindow& bridge, std::span<const u8> chunk) {
  if (chunk.size() % 2 != 0) {
    for (const u8 byte : chunk) bridge.write8(kDataPort, mirror(byte));
    return;
  }
  for (std::size_t at = 0; at < chunk.size(); at += 2) {
    bridge.write16(kDataPort, static_cast<u16>(mirror(chunk[at]) | mirror(chunk[at + 1]) << 8));
  }
}

}  // namespace nKTVIBR100
