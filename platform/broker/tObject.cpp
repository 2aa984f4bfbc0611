/*
 * Keeps the process-wide list of class records, by which objects are created and destroyed. A
 * tClassImplementation enters itself when constructed and leaves when destroyed. A tClass holds
 * only an identifier and looks up the record at each use, then calls its factory or destroy
 * function.
 */
#include "platform/broker/tObject.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace nKTKLM100 {
namespace {

class tRegistry {
 public:
  // Built on first use, because the platform's own classes register while the library is being loaded.
  static tRegistry& instance() {
    static tRegistry registry;
    return registry;
  }

  void add(const tClassImplementation* record) {
    const std::lock_guard lock(_mutex);
    _records.push_back(record);
  }

  void remove(const tClassImplementation* record) {
    const std::lock_guard lock(_mutex);
    std::erase(_records, record);
  }

  // The first match in order of registration wins. The lock ends with the search, so a factory
  // called afterwards may use the registry itself; the mutex is not recursive.
  template <class Match>
  const tClassImplementation* find(Match matches) {
    const std::lock_guard lock(_mutex);
    const auto found = std::find_if(_records.begin(), _records.end(), matches);
    return found != _records.end() ? *found : nullptr;
  }

 private:
  std::mutex _mutex;
  std::vector<const tClassImplementation*> _records;
};

const tClassImplementation* findRecord(tClassID id, i32* status) {
  if (isFatal(status)) return nullptr;
  const auto* record = tRegistry::instance().find([&](const tClassImplementation* each) { return each->id == id; });
  if (record == nullptr) storeCode(status, kErrorClassNotFound);
  return record;
}

}  // namespace

// The variable's own address makes the identifier distinct without any central numbering.
const tClassID tObject::___classID = &tObject::___classID;

tClassImplementation::tClassImplementation(const char* name, tFactory factory, tDestroy destroy, tClassID id)
    : name(name), factory(factory), destroy(destroy), id(id) {
  // Comes after the members are set, since another thread may find the record at once.
  tRegistry::instance().add(this);
}

tClassImplementation::~tClassImplementation() { tRegistry::instance().remove(this); }

tClass tClass::forName(std::string_view name, i32& status) {
  if (isFatal(status)) return {};
  const auto* record = tRegistry::instance().find([&](const tClassImplementation* each) { return each->name == name; });
  if (record != nullptr) return tClass(record->id);
  status = kErrorClassNotFound;
  return {};
}

tObject* tClass::newInstance(i32& status) const {
  const auto* record = findRecord(_id, &status);
  return record != nullptr ? record->factory(status) : nullptr;
}

void tClass::deleteInstance(tObject* object, i32& status) const {
  if (const auto* record = findRecord(_id, &status)) record->destroy(object, status);
}

void tClass::deleteObject(tObject* object, i32& status) {
  if (object != nullptr) object->getClass(status).deleteInstance(object, status);
}

// With an error already in the status the object stays alive, which is why newInstanceAs passes a
// fresh status when it discards an object.
void destroyInstance(tObject* object, i32& status) {
  if (!isFatal(status)) delete object;
}

tObject* newAbstractInstance(i32& status) {
  storeCode(&status, kErrorAbstractClass);
  return nullptr;
}

void deleteAbstractInstance(tObject* /*object*/, i32& status) { storeCode(&status, kErrorAbstractClass); }

}  // namespace nKTKLM100
