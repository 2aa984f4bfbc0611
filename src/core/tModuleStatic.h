#pragma once

#include <memory>

#include "core/common.h"

namespace nKTVIBR100 {

// The list of all tModuleStatic objects, in link order. Only the entry point runs it.
class tModuleStaticList {
 public:
  static void constructAll();
  // In reverse order.
  static void destroyAll();

 protected:
  tModuleStaticList();
  ~tModuleStaticList() = default;

 private:
  virtual void construct() = 0;
  virtual void destroy() = 0;

  tModuleStaticList* _previous;
  tModuleStaticList* _next = nullptr;
};

// A T that exists from the module's load to its unload, rather than for as long as the image is mapped. Define these
// at namespace scope only.
template <class T>
class tModuleStatic final : tModuleStaticList {
 public:
  T& operator*() { return *_object; }
  T* operator->() { return _object; }
  // False before the load and after the unload.
  explicit operator bool() const { return _object != nullptr; }

 private:
  void construct() override { _object = std::construct_at(reinterpret_cast<T*>(_storage)); }
  void destroy() override { std::destroy_at(std::exchange(_object, nullptr)); }

  alignas(T) std::byte _storage[sizeof(T)]{};
  T* _object = nullptr;
};

template <class... Classes>
struct tRegistrations : nKTKLM100::tRegistration<Classes>... {};

// Makes classes known to the object broker, each under its kClassName, while the module is loaded:
//   tRegistered<tFoo> registration;
template <class... Classes>
using tRegistered = tModuleStatic<tRegistrations<Classes...>>;

}  // namespace nKTVIBR100
