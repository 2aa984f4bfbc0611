#pragma once

#include <string>
#include <utility>

#include "platform/broker/externalization.h"
#include "platform/diagnostics/tStatus2.h"

namespace nKTWUL100 {

using nKTZEK100::tStatus2;

constexpr u32 kNoPrimitiveID = 0xFFFFFFFF;

// One setting: a value, and a flag that is nonzero once somebody has set it. Assigning a value sets the flag.
template <class T>
class tSetting {
 public:
  tSetting() = default;
  explicit tSetting(T defaultValue) : _value(std::move(defaultValue)) {}

  const T& get() const { return _value; }
  u32 getFlag() const { return _flag; }

  tSetting& operator=(T value) {
    _value = std::move(value);
    _flag = 1;
    return *this;
  }
  void set(T value, const tStatus2& status) {
    if (status.isNotFatal()) *this = std::move(value);
  }
  void setFlag(u32 flag, const tStatus2& status) {
    if (status.isNotFatal()) _flag = flag;
  }

  // Takes the other's value if that was set.
  void merge(const tSetting& incoming) {
    if (incoming._flag != 0) *this = incoming._value;
  }

  bool operator==(const tSetting&) const = default;

 private:
  T _value{};
  u32 _flag = 0;
};

class PLATFORM_API iPrimitiveSettings
    : public nKTKLM100::tBrokerClass<iPrimitiveSettings, nKTKLM100::iCloneableExternalizable> {
 public:
  // The number by which the runtime, and peers within it, know the primitive.
  virtual void setRuntimePrimitiveID(u32 id, tStatus2& status) = 0;
  virtual u32 getRuntimePrimitiveID(tStatus2& status) const = 0;
};

// The base of every settings class. Its own part of a stream is the runtime primitive identifier.
class PLATFORM_API tPrimitiveSettings : public nKTKLM100::tBrokerClass<tPrimitiveSettings, iPrimitiveSettings> {
 public:
  void setRuntimePrimitiveID(u32 id, tStatus2& status) override;
  u32 getRuntimePrimitiveID(tStatus2& status) const override;
  void writeExternal(nKTKLM100::iObjectWriter& writer, i32& status) const override;
  void readExternal(nKTKLM100::iObjectReader& reader, i32& status) override;

  virtual std::string getSupervisorClassName(tStatus2& status) const = 0;

 private:
  u32 _runtimePrimitiveID = kNoPrimitiveID;
};

}  // namespace nKTWUL100
