#pragma once

#include <array>
#include <span>

#include "core/common.h"

namespace nKTVIBR100 {

// A run of bits in a register. One without a mask stands for a field number that the register skips.
struct tField {
  u32 mask = 0;
  u32 shift = 0;
};

constexpr tField bits(u32 highest, u32 lowest) { return {(~u32{0} >> (31 - highest + lowest)) << lowest, lowest}; }
constexpr tField bit(u32 position) { return bits(position, position); }
constexpr tField kGap;

// Fields 1 and up. Field 0, the whole register, is implied.
using tFields = std::array<tField, 20>;

// Fields 1 to `count` as bits 0 and up.
constexpr tFields singleBits(u32 count) {
  tFields fields;
  for (u32 position = 0; position < count; ++position) fields[position] = bit(position);
  return fields;
}

// How the bus reaches a register: at an offset of its own, or by its address in the board's window.
struct tPath {
  enum { kNowhere, kDirect, kWindow } kind = kNowhere;
  u32 address = 0;
};

constexpr tPath offset(u32 busOffset) { return {tPath::kDirect, busOffset}; }
constexpr tPath window(u32 address) { return {tPath::kWindow, address}; }

enum tAccess { kWriteOnly, kReadOnly, kReadWrite };

// The line with which each operation reports a field that the register does not have; 0 where it never does.
struct tBadFieldLines {
  i32 setField, getField, writeFieldLocked, writeField, readFieldLocked, readField;
};

struct tRegisterRow {
  u32 index;
  tPath path;
  tAccess access;
  u32 resetValue;
  tFields fields;
  tBadFieldLines lines;
  bool hasShadow = true;
};

// All that tells one family's map from the other's.
struct tRegisterTable {
  std::span<const tRegisterRow> rows;
  u32 width;  // of every register, in bits
  tOrigin origin;
  struct {
    i32 noBus, isDirty, markDirty, clearDirty, setRouteField;
  } lines;

  constexpr u32 allOnes() const { return bits(width - 1, 0).mask; }

  // The rows stand in index order, and their fields fit the register and keep out of each other's way.
  constexpr bool isSound() const {
    u32 index = 0;
    for (const tRegisterRow& row : rows) {
      u32 taken = ~allOnes();
      if (row.index != index++ || (row.resetValue & taken) != 0) return false;
      for (const tField& field : row.fields) {
        if ((field.mask & taken) != 0) return false;
        taken |= field.mask;
      }
    }
    return true;
  }
};

}  // namespace nKTVIBR100
