#include "platform/framework/tDeviceLock.h"

#include <map>
#include <mutex>

namespace nKTWUL100 {
namespace {

// A device has an entry only while somebody holds its lock or waits for it.
struct tEntry {
  std::recursive_mutex mutex;
  u32 users = 0;
};

std::mutex tableMutex;
std::map<nKTKLM100::tGUID, tEntry> table;

}  // namespace

tDeviceLock::tDeviceLock(const nKTKLM100::tGUID& device) : _device(device) {
  std::unique_lock lock(tableMutex);
  tEntry& entry = table[device];
  ++entry.users;
  lock.unlock();
  entry.mutex.lock();
}

tDeviceLock::~tDeviceLock() {
  const std::lock_guard lock(tableMutex);
  tEntry& entry = table[_device];
  entry.mutex.unlock();
  if (--entry.users == 0) table.erase(_device);
}

}  // namespace nKTWUL100
