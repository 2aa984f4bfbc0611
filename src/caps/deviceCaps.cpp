/*
 * Finds a device's capability record by way of the product id in the hardware-configuration store,
 * which is held only for the lookup.
 */
#include "caps/deviceCaps.h"

#include "platform/config/tPEWConfiguration.h"

namespace nKTVIBR100 {

const nKTVIBCAPS100::tCaps* findCapsOfDevice(const tGUID& device, tStatus2& status) {
  using namespace nKTPEF100;
  tPEWConfiguration* configuration = tPEWConfiguration::initialize(nullptr, status);
  if (configuration == nullptr) {
    status.setCode(kErrorNullPointer);
    return nullptr;
  }
  tDeviceEntry entry;
  u32 productID = 0;
  tResult result = configuration->getStorage().findDevice(device, entry);
  if (!isFatal(result)) result = entry.getProperty(kPropertyProductID, productID);
  // Comes before the result is judged, so that initialize is matched on failure as well.
  tPEWConfiguration::finalize(configuration);

  if (isFatal(result)) status.setCode(result == kResultNoSuchDevice ? kErrorDeviceNotConfigured : result);
  return nKTVIBCAPS100::findCaps(productID, status);
}

}  // namespace nKTVIBR100
