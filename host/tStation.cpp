/*
 * Puts a simulated board behind the module and offers whole operations on it. Self-test, reset and
 * calibration go through the device's client or calibration manager. Input measurements connect a
 * simulated signal first, then reserve and run a task for the board's family and reduce the
 * samples with analyse.
 */
#include "host/tStation.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "host/tLarxAcquisition.h"
#include "host/tLarxGeneration.h"
#include "host/tQenxAcquisition.h"
#include "platform/calibration/iCalibrationManager.h"
#include "sim/tLarxBoard.h"

namespace nHost {
namespace {

constexpr f64 kRate = 102400;
// A tenth of a second at kRate.
constexpr u32 kScanCount = 10240;
constexpr f64 kFullScaleVolts = 10;

// Gives one reading for each requested channel even when no samples arrive, since analyse then
// returns zeros. acquireTone relies on that when it takes the front.
std::vector<tReading> run(tAcquisition& task, const tAcquisitionRequest& request, f64 voltsPerUnit, tStatus2& status) {
  task.reserve(status);
  const std::vector<i32> samples = task.acquire(status);
  std::vector<tReading> readings;
  for (std::size_t position = 0; position < request.channels.size(); ++position) {
    readings.push_back(analyse(samples, {voltsPerUnit, request.rate, request.channels.size(), position}));
  }
  return readings;
}

}  // namespace

// The product identifier serves as the seed, so that no two models have the same imperfections.
tStation::tStation(const nSim::tModel& model, tStatus2& status)
    : _board(nSim::makeBoard(model, model.productID)),
      _slot(*_board),
      _caps(nKTVIBCAPS100::findCaps(model.productID, status)),
      _device({_slot.getDeviceNumber(), std::string(model.name), driverClassesOf(model.family)}, status) {}

void tStation::selfTest(tStatus2& status) {
  if (auto* client = _device.getClient(status)) client->selfTest(status);
}

void tStation::reset(tStatus2& status) {
  if (auto* client = _device.getClient(status)) client->reset(status);
}

void tStation::selfCalibrate(tStatus2& status) {
  auto* broker = _device.getInterface<nKTCAL100::iCalibrationManagerBroker>(status);
  if (broker == nullptr) return;
  if (auto* manager = broker->acquireCalibrationManager(status)) manager->selfCalibrate(status);
  // Goes through runAnyway with a status of its own, so that a failed calibration does not keep
  // the manager from being released.
  runAnyway(status, [&](tStatus2& own) { broker->releaseCalibrationManager(own); });
}

tReading tStation::acquireTone(f64 amplitude, f64 hertz, tStatus2& status) {
  _board->connectTone(0, amplitude, hertz);
  return acquire({{0}, kRate, kScanCount}, status).front();
}

f64 tStation::driveOutput(f64 volts, tStatus2& status) {
  if (status.isFatal()) return 0;
  // One pass of 512 equal values, which takes 5 ms; the output then holds the last one for
  // measureOutput.
  tLarxGeneration task(_device.getGUID(), *_caps, {.output = 0, .rate = kRate, .waveform = std::vector(512, volts)},
                       status);
  task.reserve(status);
  task.generate(status);
  // The static_cast is unchecked: the board must be a tLarxBoard that has an output 0.
  return static_cast<nSim::tLarxBoard&>(*_board).measureOutput(0);
}

f64 tStation::measureInputError(tStatus2& status) {
  std::vector<u32> channels(_board->getModel().inputCount);
  std::iota(channels.begin(), channels.end(), 0);
  f64 worst = 0;
  for (const f64 volts : {-9.0, 0.0, 9.0}) {
    for (const u32 channel : channels) _board->connectVoltage(channel, volts);
    // After a failure the readings are zeros and the error says nothing, so callers must check the
    // status first.
    for (const tReading& reading : acquire({channels, kRate, kScanCount}, status)) {
      worst = std::max(worst, std::abs(reading.volts - volts));
    }
  }
  // Parts per million of the 10 V range: an error of 20 microvolts gives 2.
  return 1e6 * worst / kFullScaleVolts;
}

std::vector<tReading> tStation::acquire(const tAcquisitionRequest& request, tStatus2& status) {
  // Zeroed readings, one for each channel, so that callers find the same number as after a run.
  if (status.isFatal()) return std::vector<tReading>(request.channels.size());
  if (_board->getModel().family == nSim::tFamily::kQenx) {
    tQenxAcquisition task(_device.getGUID(), *_caps, request, status);
    return run(task, request, task.kVoltsPerSampleUnit, status);
  }
  tLarxAcquisition task(_device.getGUID(), *_caps, request, tLarxAcquisition::k10VoltRange, status);
  return run(task, request, task.voltsPerSampleUnit, status);
}

}  // namespace nHost
