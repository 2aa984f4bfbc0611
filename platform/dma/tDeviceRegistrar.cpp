#include "platform/dma/tDeviceRegistrar.h"

#include <array>
#include <map>

#include "platform/dma/dmaChannels.h"
#include "platform/framework/statusCodes.h"

namespace nKTJOX100 {
namespace {

using nKTFEN100::tStreamBuffer;
using nKTKLM100::tGUID;
using nKTZEK100::tStatus2;

constexpr nKTZEK100::tOrigin kOrigin{"dma", "tDeviceRegistrar"};

struct tRegisteredDevice {
  const tOSKDMAReservationStrategy* strategy;
  std::array<std::shared_ptr<tStreamBuffer>, 2> channels;  // input, output

  void close(std::shared_ptr<tStreamBuffer>& channel) const {
    std::exchange(channel, nullptr)->connectTo(*strategy->getDevice(), false);
  }
};

// Taken before the board's lock and a buffer's.
std::mutex devicesMutex;
std::map<tGUID, tRegisteredDevice> devices;

template <class Predicate>
bool removeDevices(Predicate isMeant) {
  const std::lock_guard lock(devicesMutex);
  tStatus2 gone;
  for (auto& entry : devices) {
    if (!isMeant(entry)) continue;
    kOrigin.raise(gone, nKTWUL100::kErrorResourceGone);
    for (auto& channel : entry.second.channels) {
      if (!channel) continue;
      channel->finish(gone);
      entry.second.close(channel);
    }
  }
  return std::erase_if(devices, isMeant) != 0;
}

}  // namespace

tOSKDMAReservationStrategy::tOSKDMAReservationStrategy(u32 deviceNumber, tStatus2& status)
    : _device(iDeviceTree::getDeviceTree()->getDevice(deviceNumber, &status.code())) {}

tOSKDMAReservationStrategy::~tOSKDMAReservationStrategy() {
  removeDevices([this](const auto& entry) { return entry.second.strategy == this; });
}

void tDeviceRegistrar::registerDevice(const tGUID& device, const tOSKDMAReservationStrategy* strategy,
                                      tStatus2& status) {
  if (status.isFatal()) return;
  if (strategy == nullptr || strategy->getDevice() == nullptr) return kOrigin.raise(status, kErrorBadArgument);
  const std::lock_guard lock(devicesMutex);
  if (!devices.insert({device, {strategy, {}}}).second) kOrigin.raise(status, kErrorNotAllowedNow);
}

void tDeviceRegistrar::unregisterDevice(const tGUID& device, tStatus2& status) {
  const bool wasRegistered = removeDevices([&](const auto& entry) { return entry.first == device; });
  if (!wasRegistered) kOrigin.raise(status, kErrorDeviceNotFound);
}

void openChannel(const tGUID& device, std::shared_ptr<tStreamBuffer> buffer, tStatus2& status) {
  if (status.isFatal()) return;
  const std::lock_guard lock(devicesMutex);
  const auto found = devices.find(device);
  if (found == devices.end()) return kOrigin.raise(status, kErrorDeviceNotFound);
  auto& channel = found->second.channels[buffer->isOutput() ? 1 : 0];
  if (channel) return kOrigin.raise(status, nKTWUL100::kErrorResourceReserved);
  channel = std::move(buffer);
  channel->connectTo(*found->second.strategy->getDevice(), true);
}

void closeChannel(const tStreamBuffer& buffer) {
  const std::lock_guard lock(devicesMutex);
  for (auto& [guid, device] : devices) {
    for (auto& channel : device.channels) {
      if (channel.get() == &buffer) device.close(channel);
    }
  }
}

}  // namespace nKTJOX100
