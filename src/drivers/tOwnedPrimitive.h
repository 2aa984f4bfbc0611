#pragma once

#include "primitives/leafPools.h"

namespace nKTVIBR100 {

// Makes an object into its owner's slot, and answers whether the next may be made. An object whose constructor stored
// an error stays in the slot, to be released with the rest.
template <class T, class... Arguments>
bool create(std::unique_ptr<T>& slot, tStatus2& status, Arguments&&... arguments) {
  if (status.isNotFatal()) slot = make<T>(&status.code(), std::forward<Arguments>(arguments)...);
  return status.isNotFatal();
}

// A primitive as the resource pool is to know it.
struct tPrimitiveResource {
  const char* name;
  iLeafResourcePool* leaf;
};

// A hardware object and its leaf pool, which come and go together.
template <class Hardware>
class tOwnedPrimitive {
 public:
  explicit tOwnedPrimitive(const char* name) : _name(name) {}

  // The arguments are those of the hardware object's constructor.
  template <class... Arguments>
  bool create(tStatus2& status, Arguments&&... arguments) {
    return nKTVIBR100::create(_hardware, status, std::forward<Arguments>(arguments)...) &&
           nKTVIBR100::create(_leaf, status, *_hardware);
  }
  void reset() {
    _leaf.reset();
    _hardware.reset();
  }

  Hardware* get() const { return _hardware.get(); }
  Hardware* operator->() const { return get(); }
  Hardware& operator*() const { return *_hardware; }
  operator tPrimitiveResource() const { return {_name, _leaf.get()}; }

 private:
  const char* _name;
  std::unique_ptr<Hardware> _hardware;
  std::unique_ptr<tPrimitiveLeafResourcePool<Hardware>> _leaf;
};

// In the order given.
template <class... Owners>
void destroy(Owners&... owners) {
  (owners.reset(), ...);
}

}  // namespace nKTVIBR100
