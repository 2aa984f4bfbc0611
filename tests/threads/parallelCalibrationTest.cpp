#include <gmock/gmock.h>

#include <thread>

#include "platform/calibration/iCalibrationManager.h"
#include "tests/support/tDeviceTest.h"

// Two boards calibrate at once, each on a thread of its own. Each thread serves both boards' interrupts while it
// waits, and the two share the module's registries, the resource pool and the clock.

namespace nKTVIBR100 {
namespace {

using nSim::tModel;

struct tPair {
  tModel first;
  tModel second;
};

void PrintTo(const tPair& pair, std::ostream* out) { *out << pair.first.name << " and " << pair.second.name; }

// Where each family keeps the working constants that a self-calibration finds: first byte and length.
std::pair<u32, u32> constantsOf(const tModel& model) {
  return model.family == nSim::tFamily::kLarx ? std::pair<u32, u32>{64, 192} : std::pair<u32, u32>{54, 64};
}

class TwoBoards : public tDeviceTest, public testing::WithParamInterface<tPair> {
 protected:
  struct tOutcome {
    std::vector<u8> constants;
    bool hasValidChecksum;
    i32 code;
  };

  // Self-calibrates a new board of each model, with its own seed, one after the other or both at once.
  std::array<tOutcome, 2> selfCalibrate(bool atOnce) {
    const std::array models{GetParam().first, GetParam().second};
    std::array<nSim::tBoard*, 2> boards{};
    std::array<tInstalledDevice*, 2> devices{};
    std::array<nKTCAL100::iCalibrationManager*, 2> managers{};
    for (std::size_t index = 0; index < 2; ++index) {
      boards[index] = &plugIn(models[index], 7 + index);
      devices[index] = &install(*boards[index], {.name = "Dev" + std::to_string(index + 1)});
      auto* broker = devices[index]->getInterface<nKTCAL100::iCalibrationManagerBroker>(status);
      managers[index] = broker != nullptr ? broker->acquireCalibrationManager(status) : nullptr;
    }
    std::array<tStatus2, 2> outcomes{};
    if (isClean(status)) {
      const auto calibrate = [&](std::size_t index) { managers[index]->selfCalibrate(outcomes[index]); };
      if (atOnce) {
        std::jthread other(calibrate, 1);
        calibrate(0);
      } else {
        calibrate(0);
        calibrate(1);
      }
    }

    std::array<tOutcome, 2> results{};
    for (std::size_t index = 0; index < 2; ++index) {
      const auto image = boards[index]->getEEPROM();
      const auto [first, length] = constantsOf(models[index]);
      results[index] = {{image.bytes.begin() + first, image.bytes.begin() + first + length},
                        image.hasValidChecksum(),
                        outcomes[index].getCode()};
      uninstall(*devices[index]);
      unplug(*boards[index]);
    }
    return results;
  }
};

INSTANTIATE_TEST_SUITE_P(, TwoBoards,
                         testing::Values(tPair{nSim::kPXIQenA, nSim::kPCIQenB}, tPair{nSim::kPXILarA, nSim::kPXILarB},
                                         tPair{nSim::kPCIQenA, nSim::kPXILarA}));

TEST_P(TwoBoards, CalibratingAtOnceFindsWhatCalibratingInTurnFinds) {
  const auto inTurn = selfCalibrate(false);
  const auto atOnce = selfCalibrate(true);
  ASSERT_TRUE(isClean(status));
  for (std::size_t index = 0; index < 2; ++index) {
    EXPECT_EQ(atOnce[index].code, 0) << index;
    EXPECT_TRUE(atOnce[index].hasValidChecksum) << index;
    EXPECT_EQ(inTurn[index].code, 0) << index;
    EXPECT_EQ(atOnce[index].constants, inTurn[index].constants) << index;
  }
}

}  // namespace
}  // namespace nKTVIBR100
