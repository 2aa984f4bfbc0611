#pragma once

#include <span>
#include <string>

#include "core/common.h"
#include "platform/os/iBus.h"

namespace nKTVIBR100 {

// Loads a Larx board's FPGA from a file, through the data port of the board's PCI bridge. Whatever fails, nothing stays
// mapped or open.
class tFPGADownloaderLarx {
 public:
  // Borrows the bus.
  tFPGADownloaderLarx(iBus& bus, tStatus2& status);

  void readFile(const std::string& path, tStatus2& status);
  // Sends the file last read, and checks that the FPGA has taken it and is of a version that the driver knows.
  void download(tStatus2& status);

 private:
  // An address space, mapped for as long as this lives.
  class tWindow {
   public:
    tWindow(iBus& bus, u32 kind, u32 index, i32& status);
    ~tWindow();
    tWindow(const tWindow&) = delete;
    tWindow& operator=(const tWindow&) = delete;

    u8 read8(u32 offset) const { return _bus.read8(_space, offset, kBusReadFlags); }
    u32 read32(u32 offset) const { return _bus.read32(_space, offset, kBusReadFlags); }
    void write8(u32 offset, u8 value) const { _bus.write8(_space, offset, value, kBusWriteFlags); }
    void write16(u32 offset, u16 value) const { _bus.write16(_space, offset, value, kBusWriteFlags); }
    void write32(u32 offset, u32 value) const { _bus.write32(_space, offset, value, kBusWriteFlags); }

   private:
    iBus& _bus;
    tAddressSpace _space = 0;
  };

  static void prepare(const tWindow& bridge);
  static void waitUntilReady(const tWindow& bridge, tStatus2& status);
  static u8 waitForRoom(const tWindow& bridge, tStatus2& status);
  static void sendChunk(const tWindow& bridge, std::span<const u8> chunk);
  static void configureBridge(const tWindow& bridge);
  void program(const tWindow& bridge, const tWindow& fpga, tStatus2& status) const;

  iBus& _bus;
  const tWindow _base;
  tMemBlockReferenceBase _memory;
  std::span<const u8> _bitstream;
};

}  // namespace nKTVIBR100
