#include "calibration/qenx/tEEPROMQenxRuntimeManager.h"
#include "core/tModuleStatic.h"
#include "drivers/tDriverInitializer.h"
#include "primitives/qenx/tEEPROMCalMapQenx.h"

namespace nKTVIBR100 {
namespace {

class tDriverInitializerQenA final : public tBrokerClass<tDriverInitializerQenA, tDriverInitializer> {
 public:
  static constexpr const char* kClassName = "nKTVIBR100::tDriverInitializerQenA";

 private:
  void finishDevice(const tGUID& device, tStatus2& status) override {
    tEEPROMQenxRuntimeManager eeprom("", device, status);
    eeprom.open(status);
    eeprom.readU8(tEEPROMCalMapQenx::kFormatVersionAddress, status);
    eeprom.upgradeFormat(status);
    runAnyway(status, [&](tStatus2& own) { eeprom.close(own); });
  }
};

tRegistered<tDriverInitializerQenA> registration;

}  // namespace
}  // namespace nKTVIBR100
