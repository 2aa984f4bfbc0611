/*
 * Declares an identifier of three parts that can be compared, hashed, cloned and streamed. The
 * std::hash specialisation at the end lets it be the key of an unordered container.
 */
#pragma once

#include <string>

#include "core/common.h"

namespace nKTVIBR100 {

// Names a timer: the device it belongs to, what it times, and which one of those it is.
class ZIDERAV_API tTimerIdentifier final : public tBrokerClass<tTimerIdentifier, nKTKLM100::iCloneableExternalizable> {
 public:
  static constexpr const char* kClassName = "nKTVIBR100::tTimerIdentifier";

  // Leaves an empty name and the number -1, for the setters or readExternal to fill in.
  tTimerIdentifier() = default;
  tTimerIdentifier(const tGUID& guid, std::string name, i32 instanceNumber);

  // The getters ignore the status and answer even when it holds an error, whereas the setters then
  // change nothing.
  tGUID getGUID(tStatus2& /*status*/) const { return _guid; }
  std::string getString(tStatus2& /*status*/) const { return _name; }
  i32 getInstanceNumber(tStatus2& /*status*/) const { return _instanceNumber; }
  void setGUID(const tGUID& guid, tStatus2& status);
  void setString(const std::string& name, tStatus2& status);
  void setInstanceNumber(i32 instanceNumber, tStatus2& status);

  bool operator==(const tTimerIdentifier& other) const;
  u32 getHashCode() const;

  iCloneable* clone(i32& status) const override;
  void writeExternal(nKTKLM100::iObjectWriter& writer, i32& status) const override;
  void readExternal(nKTKLM100::iObjectReader& reader, i32& status) override;

 private:
  tGUID _guid;
  std::string _name;
  i32 _instanceNumber = -1;
};

}  // namespace nKTVIBR100

// Must stay in step with operator==: equal identifiers need equal hashes.
template <>
struct std::hash<nKTVIBR100::tTimerIdentifier> {
  std::size_t operator()(const nKTVIBR100::tTimerIdentifier& id) const { return id.getHashCode(); }
};
