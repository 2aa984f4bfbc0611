#pragma once

#include <concepts>
#include <initializer_list>

#include "calibration/tPrivateRuntime.h"
#include "core/littleEndian.h"

namespace nKTVIBR100 {

// A private runtime that holds one primitive of a device, for one caller at a time. While it is open nobody else can
// have that primitive; while it is not, every command gives kErrorRuntimeNotOpen. A failed read answers 0.
class tSinglePrimitiveRuntime : public tHeapObject {
 public:
  virtual ~tSinglePrimitiveRuntime();

  // Reserves and commits the primitive, and takes the memory for its commands. Closes first, if need be.
  void open(tStatus2& status);
  // Does nothing when the status already holds an error; otherwise lets go of everything, whatever fails.
  void close(tStatus2& status);
  bool isOpen() const { return _committed; }

 protected:
  // One parameter of a command, as wide as its type. The default one takes no room.
  struct tField {
    tField() = default;
    template <std::unsigned_integral Integer>
    tField(Integer value) : value(value), size(sizeof value) {}

    u32 value = 0;
    std::size_t size = 0;
  };
  using tFields = std::initializer_list<tField>;

  tSinglePrimitiveRuntime(std::string hostName, const tGUID& device, const char* file)
      : _origin{kComponentName, file}, _device(device), _hostName(std::move(hostName)) {}

  // Each class names its primitive by a call to add.
  virtual void addPrimitive(tStatus2& status) = 0;
  template <class Settings>
  void add(const char* resourceName, tStatus2& status) {
    Settings settings;
    settings.setRuntimePrimitiveID(_primitiveID, status);
    settings.resourceIdentifier.set({_device, resourceName, 0}, status);
    _runtime.changes().addPrimitive(settings, Settings::kSupervisorClassName, nKTWUL100::kKernelEnvironment, status);
  }

  // The data follow the fields. Once the command has been sent, the result is filled even if it failed. A command whose
  // blocks fit in what open took asks for no memory.
  void exchange(u32 code, tFields fields, std::span<const u8> data, std::span<u8> result, tStatus2& status);
  void send(u32 code, tFields fields, tStatus2& status) { exchange(code, fields, {}, {}, status); }
  template <class Integer>
  Integer ask(u32 code, tFields fields, tStatus2& status) {
    std::array<u8, sizeof(Integer)> result{};
    exchange(code, fields, {}, result, status);
    return fromLittleEndian<Integer>(result);
  }

 private:
  tOrigin _origin;
  tGUID _device;
  std::string _hostName;
  tPrivateRuntime _runtime;
  // The blocks of one command. A calibration stores its constants in a row of commands, and one that ran out of memory
  // halfway would leave a checksum that no longer matches: a board that refuses to measure, and to self-calibrate.
  tMemBlockReferenceBase _blockMemory;
  u32 _primitiveID = nKTWUL100::kNoPrimitiveID;
  bool _committed = false;
};

}  // namespace nKTVIBR100
