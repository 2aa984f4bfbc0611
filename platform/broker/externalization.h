#pragma once

#include <string>

#include "platform/broker/tObject.h"

namespace nKTKLM100 {

// Writers and readers do nothing once the status holds an error; a reader then answers zero or an empty string.

class PLATFORM_API iObjectWriter {
 public:
  virtual ~iObjectWriter() = default;
  virtual void writeU32(u32 value, i32& status) = 0;
  virtual void writeI32(i32 value, i32& status) = 0;
  virtual void writeBool(bool value, i32& status) = 0;
  virtual void writeString(const std::string& value, i32& status) = 0;
};

class PLATFORM_API iObjectReader {
 public:
  virtual ~iObjectReader() = default;
  virtual u32 readU32(i32& status) = 0;
  virtual i32 readI32(i32& status) = 0;
  virtual bool readBool(i32& status) = 0;
  virtual std::string readString(i32& status) = 0;
};

class PLATFORM_API iCloneable : public tBrokerClass<iCloneable> {
 public:
  // The caller owns the copy; null on failure.
  virtual iCloneable* clone(i32& status) const = 0;
};

class PLATFORM_API iExternalizable : public tBrokerClass<iExternalizable> {
 public:
  virtual void writeExternal(iObjectWriter& writer, i32& status) const = 0;
  virtual void readExternal(iObjectReader& reader, i32& status) = 0;
};

// The base of value classes.
class PLATFORM_API iCloneableExternalizable
    : public tBrokerClass<iCloneableExternalizable, iCloneable, iExternalizable> {};

// The body of a registered value class's clone().
template <class T>
T* cloneOf(const T& value, i32& status) {
  std::unique_ptr<T> copy = newInstanceAs<T>(T::staticGetClass(status), status);
  if (copy) *copy = value;
  return copy.release();
}

}  // namespace nKTKLM100
