#pragma once

#include <variant>

#include "core/tFieldID.h"
#include "platform/os/iDeviceTree.h"
#include "regmap/tRegister.h"

namespace nKTVIBR100 {

// The registers of one board, with their shadows. It takes no lock of its own and allocates nothing after construction.
// A status may be null. A map that found no device or no bus answers everything with kErrorDeviceNotFound.
class tRegMap : public tHeapObject {
 public:
  using tRegister = nKTVIBR100::tRegister;

  virtual ~tRegMap();
  tRegMap(const tRegMap&) = delete;
  tRegMap& operator=(const tRegMap&) = delete;

  // The index must be one of the table's.
  tRegister& operator[](u32 index) { return *_registers[index]; }

  // By named field, for the helpers. get and set touch only the shadow. Unless forced, flush and write reach the board
  // only if the register is dirty. After an error get and read answer all ones.
  u32 get(tFieldID id, tStatus2& status) { return (*this)[id.index].getField(id.field, &status); }
  u32 read(tFieldID id, tStatus2& status) { return (*this)[id.index].readField(id.field, &status); }
  void set(tFieldID id, u32 value, tStatus2& status) { (*this)[id.index].setField(id.field, value, &status); }
  void flush(tFieldID id, tStatus2& status, bool force = false) { (*this)[id.index].flush(&status, force); }
  void write(tFieldID id, u32 value, tStatus2& status, bool force = false) {
    set(id, value, status);
    flush(id, status, force);
  }
  void writeAndSynchronize(tFieldID id, u32 value, tStatus2& status, bool force = false) {
    write(id, value, status, force);
    if (status.isNotFatal()) synchronize(&status);
  }

  // The identifier is a register index or an encoded tFieldID.
  void markDirty(u32 identifier, tStatus2* status);
  void clearDirty(u32 identifier, tStatus2* status);
  bool isDirty(u32 identifier, tStatus2* status) const;
  void setRouteField(u32 identifier, u32 value, tStatus2* status, bool force);

  // Returns once every earlier write has reached the board.
  void synchronize(tStatus2* status);

  // For the registers. The last three need a usable map.
  const tRegisterTable& getTable() const { return _table; }
  bool isUsable(tStatus2* status) const {
    if (_bus != nullptr) [[likely]] {
      return !isFatal(status);
    }
    _table.origin.raise(status, kErrorDeviceNotFound, _table.lines.noBus);
    return false;
  }
  iBus& getBus() { return *_bus; }
  u32 readBoard(tPath path);
  void writeBoard(tPath path, u32 value);

 protected:
  // Nothing is written to the board.
  tRegMap(const tRegisterTable& table, u32 deviceNumber, u32 addressSpaceArgument, tStatus2* status);

  // Gives every shadow its reset value and leaves nothing dirty. Nothing is written to the board.
  void resetShadows(tStatus2* status);
  // Null, with kErrorIndexNotSupported at the line, when there is no such register.
  tRegister* findRegister(u32 identifier, tStatus2* status, i32 line) const;

 private:
  static constexpr u32 kMostRegisters = 64;

  void bind(u32 deviceNumber, u32 addressSpaceArgument, tStatus2* status);

  const tRegisterTable& _table;
  std::array<std::variant<std::monostate, tNoShadowRegister, tShadowedRegister, tWritableRegister>, kMostRegisters>
      _storage;
  std::array<tRegister*, kMostRegisters> _registers{};
  iDevice* _device = nullptr;
  iBus* _bus = nullptr;  // null unless the address space is mapped too
  tAddressSpace _addressSpace = 0;
};

}  // namespace nKTVIBR100
