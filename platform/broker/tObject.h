#pragma once

#include <string>
#include <string_view>
#include <type_traits>

#include "platform/os/memory.h"

namespace nKTKLM100 {

constexpr i32 kErrorClassNotFound = -88302;
constexpr i32 kErrorAbstractClass = -88306;
constexpr i32 kErrorBadCast = -89000;

// The address of a class's ___classID.
using tClassID = const void*;

class tObject;

// While one lives, its class can be found and created by name. Any thread may use the registry.
class PLATFORM_API tClassImplementation {
 public:
  using tFactory = tObject* (*)(i32& status);
  using tDestroy = void (*)(tObject* object, i32& status);

  tClassImplementation(const char* name, tFactory factory, tDestroy destroy, tClassID id);
  ~tClassImplementation();
  tClassImplementation(const tClassImplementation&) = delete;
  tClassImplementation& operator=(const tClassImplementation&) = delete;

  const char* const name;
  const tFactory factory;
  const tDestroy destroy;
  const tClassID id;
};

// A handle of a class. It can create objects only while the class is registered.
class PLATFORM_API tClass {
 public:
  tClass() = default;
  explicit tClass(tClassID id) : _id(id) {}
  static tClass forName(std::string_view name, i32& status);

  tObject* newInstance(i32& status) const;
  void deleteInstance(tObject* object, i32& status) const;
  // Through the object's own class.
  static void deleteObject(tObject* object, i32& status);

  bool operator==(const tClass&) const = default;

 private:
  tClassID _id = nullptr;
};

// The root of every class that can be cast by identifier. Derive from it through tBrokerClass.
class PLATFORM_API tObject : public tHeapObject {
 public:
  static const tClassID ___classID;
  static void* ___CPPQMVCast(tObject* object, tClassID id) { return id == &___classID ? object : nullptr; }

  virtual void* ___CPPQMVDynamicCast(tClassID id) = 0;
  virtual const void* ___CPPQMVDynamicCast(tClassID id) const = 0;
  virtual tClass getClass(i32& status) const = 0;
  virtual tObject* ___KLMGetTObject() { return this; }
  virtual ~tObject() = default;

 protected:
  tObject() = default;
  tObject(const tObject&) = default;
  tObject& operator=(const tObject&) = default;
};

// Gives a class or an interface its identifier, casts and class handle:
//   class tFoo : public tBrokerClass<tFoo, iBar, iBaz> { ... };
// The bases are broker classes themselves; other bases are simply listed beside this one.
template <class Self, class... Bases>
class PLATFORM_API tBrokerClass : public Bases..., public virtual tObject {
 public:
  using Bases::Bases...;

  static const tClassID ___classID;

  static void* ___CPPQMVCast(Self* object, tClassID id) {
    if (object == nullptr || id == &___classID) return object;
    void* part = nullptr;
    const bool found = (... || ((part = Bases::___CPPQMVCast(object, id)) != nullptr));
    return found ? part : tObject::___CPPQMVCast(object, id);
  }
  static const void* ___CPPQMVCast(const Self* object, tClassID id) {
    return ___CPPQMVCast(const_cast<Self*>(object), id);
  }
  static tClass staticGetClass(i32& /*status*/) { return tClass(&___classID); }

  void* ___CPPQMVDynamicCast(tClassID id) override { return ___CPPQMVCast(static_cast<Self*>(this), id); }
  const void* ___CPPQMVDynamicCast(tClassID id) const override {
    return ___CPPQMVCast(static_cast<const Self*>(this), id);
  }
  tClass getClass(i32& status) const override { return staticGetClass(status); }
};

template <class Self, class... Bases>
const tClassID tBrokerClass<Self, Bases...>::___classID = &tBrokerClass<Self, Bases...>::___classID;

// Null when the object is null or not a T.
template <class T>
T* objectCast(tObject* object) {
  return object != nullptr ? static_cast<T*>(object->___CPPQMVDynamicCast(&T::___classID)) : nullptr;
}

template <class T>
const T* objectCast(const tObject* object) {
  return objectCast<T>(const_cast<tObject*>(object));
}

// The same, but a null answer comes with an error in the status.
template <class T, class Object>
auto* checkedCast(Object* object, i32& status) {
  auto* cast = isFatal(status) ? nullptr : objectCast<T>(object);
  if (cast == nullptr) storeCode(&status, kErrorBadCast);
  return cast;
}

// Creates an object of the class and answers it as a T; one that is no T is destroyed again.
template <class T>
std::unique_ptr<T> newInstanceAs(const tClass& objectClass, i32& status) {
  tObject* object = objectClass.newInstance(status);
  if (T* cast = checkedCast<T>(object, status)) return std::unique_ptr<T>(cast);
  i32 own = 0;
  tClass::deleteObject(object, own);
  storeCode(&status, own);
  return nullptr;
}

template <class T>
std::unique_ptr<T> createByName(std::string_view className, i32& status) {
  return newInstanceAs<T>(tClass::forName(className, status), status);
}

PLATFORM_API void destroyInstance(tObject* object, i32& status);
PLATFORM_API tObject* newAbstractInstance(i32& status);
PLATFORM_API void deleteAbstractInstance(tObject* object, i32& status);

// Registers T under T::kClassName. A class that cannot be default-constructed can be found, but not created.
template <class T>
class tRegistration : public tClassImplementation {
 public:
  tRegistration()
      : tClassImplementation(T::kClassName, create, kIsConcrete ? destroyInstance : deleteAbstractInstance,
                             &T::___classID) {}

 private:
  static constexpr bool kIsConcrete = std::is_default_constructible_v<T>;

  static tObject* create(i32& status) {
    if constexpr (kIsConcrete) {
      return isFatal(status) ? nullptr : make<T>(&status).release();
    } else {
      return newAbstractInstance(status);
    }
  }
};

}  // namespace nKTKLM100
