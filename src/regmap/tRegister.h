#pragma once

#include "regmap/registerTable.h"

namespace nKTVIBR100 {

class tRegMap;

// One register of a board. This base refuses everything; each kind of register overrides what it can do.
// Only the ...Locked operations take the bus lock. A status may be null. A value is never cut to its field: one that is
// too wide spills into the neighbours.
class tRegister {
 public:
  tRegister(tRegMap& map, const tRegisterRow& row);
  virtual ~tRegister() = default;

  // Write the shadow to the board, if it is dirty or the write is forced.
  virtual void flushLocked(tStatus2* status, bool force);
  virtual void flush(tStatus2* status, bool force);
  // Changes the shadow only.
  virtual void setField(u32 field, u32 value, tStatus2* status);
  // Set, then flush.
  virtual void writeFieldLocked(u32 field, u32 value, tStatus2* status, bool force);
  virtual void writeField(u32 field, u32 value, tStatus2* status, bool force);
  // Answers from the shadow.
  virtual u32 getField(u32 field, tStatus2* status);
  // Ask the board, where it can be asked.
  virtual u32 readFieldLocked(u32 field, tStatus2* status);
  virtual u32 readField(u32 field, tStatus2* status);

  virtual bool isWritable(tStatus2* /*status*/) const { return _row.access != kReadOnly; }
  virtual bool isReadable(tStatus2* /*status*/) const { return _row.access != kWriteOnly; }

  // Reads the whole register from the board, into its shadow if it has one; all ones after an error. A value that was
  // set but not yet flushed is lost.
  u32 refresh(tStatus2* status);
  void resetShadow();

  // Whether the shadow holds something that the board has not been told.
  bool isDirty() const { return _isDirty; }
  void setDirty(bool isDirty) { _isDirty = isDirty; }

 protected:
  // Without a mask when there is no such field, or the map cannot be used.
  tField findField(u32 field, tStatus2* status, i32 line) const;
  u32 fetchField(u32 field, tStatus2* status, i32 line, bool fromBoard, bool locked);

  tRegMap& _map;
  const tRegisterRow& _row;
  const u32 _allOnes;
  u32 _shadow = 0;
  bool _isDirty = false;
};

// A status word that is read straight from the board, or a place in the map with nothing behind it.
class tNoShadowRegister final : public tRegister {
 public:
  using tRegister::tRegister;

  void flushLocked(tStatus2* /*status*/, bool /*force*/) override {}
  void flush(tStatus2* /*status*/, bool /*force*/) override {}
  u32 readFieldLocked(u32 field, tStatus2* status) override;
  u32 readField(u32 field, tStatus2* status) override;
};

// A register with a shadow. On its own this is the read-only kind: the shadow can be preset, but is never dirty.
class tShadowedRegister : public tRegister {
 public:
  using tRegister::tRegister;

  void setField(u32 field, u32 value, tStatus2* status) override;
  u32 getField(u32 field, tStatus2* status) override;
  u32 readFieldLocked(u32 field, tStatus2* status) override;
  u32 readField(u32 field, tStatus2* status) override;

 protected:
  // Answers whether that changed the shadow.
  bool insert(tField field, u32 value);
};

class tWritableRegister final : public tShadowedRegister {
 public:
  using tShadowedRegister::tShadowedRegister;

  void flushLocked(tStatus2* status, bool force) override;
  void flush(tStatus2* status, bool force) override;
  void writeFieldLocked(u32 field, u32 value, tStatus2* status, bool force) override;
  void writeField(u32 field, u32 value, tStatus2* status, bool force) override;

 private:
  void writeIfDue(bool force);
};

}  // namespace nKTVIBR100
