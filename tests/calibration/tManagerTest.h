#pragma once

#include <cmath>

#include "calibration/ziderav.h"
#include "platform/calibration/iCalibrationManager.h"
#include "tests/support/tDeviceTest.h"

namespace nKTVIBR100 {

// Runs a test on the calibration manager of one installed board, as its client hands it out.
class tManagerTest : public tDeviceTest {
 protected:
  using tImage = nSim::tEEPROMImage;

  static constexpr auto kCommit = nKTCAL100::kEndCalCommit;
  static constexpr auto kCancel = nKTCAL100::kEndCalCancel;
  static constexpr auto kSelf = nKTCAL100::kSelfCalibrationArea;
  static constexpr auto kExternal = nKTCAL100::kExternalCalibrationArea;
  static constexpr u32 kUnityGain = 0x800000;
  static constexpr u64 kSecondsFrom1904To1970 = 2082844800;
  static constexpr i64 kStartOf2020 = 1577836800;

  struct tLayout {
    u32 password;
    u32 secondPassword;
    u32 userInfo;
    // Of the working area. Each field has its twin in the external area, this far on.
    u32 timeStamp;
    u32 temperature;
    u32 constants;
    u32 constantsSize;
    u32 toExternal;
  };
  static constexpr tLayout kQenxLayout{130, 246, 38, 118, 126, 54, 64, 112};
  static constexpr tLayout kLarxLayout{12, 22, 32, 44, 52, 64, 192, 212};

  void start(const nSim::tModel& model, const std::string& hostName = {}) {
    tOSKSysInfo::setTime(kStartOf2020);
    board = &plugIn(model);
    isLarx = model.family == nSim::tFamily::kLarx;
    layout = isLarx ? kLarxLayout : kQenxLayout;
    device = &install(*board, {.hostName = hostName});
    broker = device->getInterface<nKTCAL100::iCalibrationManagerBroker>(status);
    ASSERT_TRUE(isClean(status));
    manager = broker->acquireCalibrationManager(status);
    ASSERT_TRUE(isClean(status));
  }

  nSim::tLarxBoard& larx() { return static_cast<nSim::tLarxBoard&>(*board); }

  // The device is reset, so that it notices.
  void editEEPROM(const std::function<void(tImage&)>& edit) {
    tImage image = board->getEEPROM();
    edit(image);
    image.mendChecksum();
    board->setEEPROM(image);
    reset();
  }
  // Unlike that of a new board, it differs from the working area in every field.
  void fillExternalArea() {
    editEEPROM([&](tImage& image) {
      putTimeStamp(image, layout.timeStamp + layout.toExternal, kSecondsFrom1904To1970 + kStartOf2020 - 1000);
      image.put(layout.temperature + layout.toExternal, 0x00231250);
      for (u32 offset = 0; offset < layout.constantsSize; offset += 4) {
        const u32 address = layout.constants + layout.toExternal + offset;
        image.put(address, image.get(address) + 100 + offset);
      }
      if (!isLarx) return;
      image.put(268, 400);
      image.putFloat(272, 5.001);
    });
  }

  void reset() {
    if (auto* client = device->getClient(status)) client->reset(status);
  }
  void renewManager() {
    broker->releaseCalibrationManager(status);
    manager = broker->acquireCalibrationManager(status);
  }

  void open(const std::u16string& password = u"ZV") {
    manager->initializeExternalCalibration(password, handle, status);
  }
  void close(nKTCAL100::tEndCalAction action) { manager->closeExternalCalibration(action, handle, status); }

  void adjustAI(f64 volts = 5) {
    for (u32 channel = 0; channel < board->getModel().inputCount; ++channel) board->connectVoltage(channel, volts);
    OrvelVIBCalAdjustAI(manager, volts, &status);
  }
  // As if the output had been measured with this gain error and no offset.
  void adjustAO(u32 channel, f64 decibels, f64 gainError = 1.01) {
    const f64 level = 9 * std::pow(10, decibels / 20);
    OrvelVIBCalAdjustAO(manager, channel, -level, -level * gainError, level, level * gainError, decibels, &status);
  }
  void adjustAllAO() {
    for (const f64 decibels : {0, -20, -40}) {
      for (const u32 channel : {0, 1}) adjustAO(channel, decibels);
    }
  }
  // The quickest adjustment that the model can commit, and the first gain word that it changes.
  void adjust() { board->getModel().outputCount > 0 ? adjustAllAO() : adjustAI(); }
  u32 adjustedWord() const { return board->getModel().outputCount > 0 ? 160 : layout.constants; }

  // A word of the working constants, as the board has it for its next measurement.
  u32 wordInForce(u32 address) const {
    return isLarx ? KTLarxreadEEPROMU32("Dev1", address) : readGain("Dev1", (address - layout.constants) / 4);
  }

  static u64 secondsOf(const tSSTimeValue& time) { return u64{time.words[3]} << 32 | time.words[2]; }
  static u64 timeStampAt(const tImage& image, u32 address) {
    return u64{image.get(address + 4)} << 32 | image.get(address);
  }
  static void putTimeStamp(tImage& image, u32 address, u64 seconds) {
    image.put(address, static_cast<u32>(seconds));
    image.put(address + 4, static_cast<u32>(seconds >> 32));
  }
  static void copy(const tImage& from, u32 source, tImage& to, u32 target, u32 count) {
    std::copy_n(from.bytes.begin() + source, count, to.bytes.begin() + target);
  }
  // Whether the EEPROM holds these bytes, under the checksum that goes with them.
  testing::AssertionResult holds(tImage expected) {
    expected.mendChecksum();
    const tImage image = board->getEEPROM();
    for (std::size_t address = image.bytes.size(); address-- > 0;) {
      if (image.bytes[address] == expected.bytes[address]) continue;
      return testing::AssertionFailure() << "byte " << address << " is " << +image.bytes[address] << ", not "
                                         << +expected.bytes[address];
    }
    return testing::AssertionSuccess();
  }

  nSim::tBoard* board = nullptr;
  bool isLarx = false;
  tLayout layout{};
  tInstalledDevice* device = nullptr;
  nKTCAL100::iCalibrationManagerBroker* broker = nullptr;
  nKTCAL100::iCalibrationManager* manager = nullptr;
  nKTCAL100::tCalibrationHandle handle = 1;
};

}  // namespace nKTVIBR100
