#pragma once

#include <algorithm>
#include <array>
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
  // One write of the chip: its first address and its length.
  using tWrites = std::vector<std::pair<u32, u32>>;

  // The writes that the chip received while the work ran, read off the lines, in order.
  tWrites writesOf(const std::function<void()>& work) {
    // The board registers of the select line and of the clock and data lines, and the bits of those two.
    const auto [selectLine, lines, clockBit, dataBit] =
        isLarx ? std::array{43U, 41U, 2U, 1U} : std::array{58U, 56U, 1U, 2U};
    constexpr u8 kWrite = 0x02, kUpperHalf = 0x08;

    board->recordTraffic();
    work();
    const nSim::tTraffic traffic = board->takeTraffic();
    board->recordTraffic(false);

    tWrites writes;
    std::vector<u8> bytes;
    u32 isSelected = 0, clock = 0, bits = 0, byte = 0;
    for (const auto& [index, value] : nSim::registerWrites(traffic)) {
      if (index == selectLine && std::exchange(isSelected, value & 1) != (value & 1)) {
        const bool isWrite = bytes.size() > 2 && (bytes[0] & ~kUpperHalf) == kWrite;
        if (!isSelected && isWrite) {
          writes.emplace_back(bytes[1] + ((bytes[0] & kUpperHalf) != 0 ? 256 : 0), bytes.size() - 2);
        }
        bytes.clear();
        bits = 0;
      }
      if (index != lines) continue;
      const u32 level = (value & clockBit) != 0 ? 1 : 0;
      // The chip takes a bit on the rising edge.
      if (std::exchange(clock, level) >= level || !isSelected) continue;
      byte = byte << 1 | ((value & dataBit) != 0 ? 1 : 0);
      if (++bits % 8 == 0) bytes.push_back(static_cast<u8>(byte));
    }
    return writes;
  }
  // As the chip must take them: one write for each 16-byte page that a block touches.
  static tWrites inPages(const tWrites& blocks) {
    constexpr u32 kPageSize = 16;
    tWrites writes;
    for (auto [address, count] : blocks) {
      while (count > 0) {
        const u32 length = std::min(count, kPageSize - address % kPageSize);
        writes.emplace_back(address, length);
        address += length;
        count -= length;
      }
    }
    return writes;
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
