#include "primitives/shared/eepromCommands.h"

#include "core/controlCodes.h"

namespace nKTVIBR100 {
namespace {

// Each operation takes the fields of one command in their order.
struct tDecoder {
  iEEPROM& eeprom;
  tForcing forcing;
  tCommandBlocks& blocks;
  tStatus2& status;

  bool takeForced() { return forcing == tForcing::kAlways || blocks.take<u32>() != 0; }

  template <class Integer>
  void writeValue(void (iEEPROM::*write)(u32, Integer, bool, tStatus2&)) {
    const u32 address = blocks.take<u32>();
    const auto value = blocks.take<Integer>();
    (eeprom.*write)(address, value, takeForced(), status);
  }

  template <class Integer>
  void readValue(Integer (iEEPROM::*read)(u32, bool, tStatus2&)) {
    const u32 address = blocks.take<u32>();
    const bool forced = takeForced();
    blocks.answer([&] { return (eeprom.*read)(address, forced, status); });
  }

  template <class Bytes>
  void moveBlock(void (iEEPROM::*move)(u32, Bytes, bool, tStatus2&), Bytes (tCommandBlocks::*take)(std::size_t)) {
    const u32 address = blocks.take<u32>();
    const u32 count = blocks.take<u32>();
    const bool forced = takeForced();
    (eeprom.*move)(address, (blocks.*take)(count), forced, status);
  }

  void readChecksum() {
    const u32 address = blocks.take<u32>();
    blocks.answer([&] { return eeprom.verifyChecksum(address, status); });
  }
};

}  // namespace

void runEEPROMCommand(iEEPROM& eeprom, tForcing forcing, u32 code, tCommandBlocks& blocks, tStatus2& status) {
  tDecoder decoder{eeprom, forcing, blocks, status};
  switch (code) {
    case kEEPROMWriteU8:
      return decoder.writeValue(&iEEPROM::writeU8);
    case kEEPROMWriteU16:
      return decoder.writeValue(&iEEPROM::writeU16);
    case kEEPROMWriteU32:
      return decoder.writeValue(&iEEPROM::writeU32);
    case kEEPROMWriteBlock:
      return decoder.moveBlock(&iEEPROM::writeBlock, &tCommandBlocks::takeBytes);
    case kEEPROMReadU8:
      return decoder.readValue(&iEEPROM::readU8);
    case kEEPROMReadU16:
      return decoder.readValue(&iEEPROM::readU16);
    case kEEPROMReadU32:
      return decoder.readValue(&iEEPROM::readU32);
    case kEEPROMReadBlock:
      return decoder.moveBlock(&iEEPROM::readBlock, &tCommandBlocks::takeRoom);
    case kEEPROMWriteDisable:
      return eeprom.writeDisable(status);
    case kEEPROMWriteEnable:
      return eeprom.writeEnable(status);
    case kEEPROMWriteChecksum:
      return eeprom.writeChecksum(blocks.take<u32>(), status);
    case kEEPROMReadChecksum:
      return decoder.readChecksum();
    default:
      return;
  }
}

}  // namespace nKTVIBR100
