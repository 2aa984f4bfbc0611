/*
 * Runs simulated boards through the module from the command line and turns the results into a
 * table and an exit code. main collects models and options, runModule loads the module, exercises
 * the models and unloads it again, and exercise takes one board through its steps with one shared
 * status. A failed step is recorded in that board's tOutcome and does not keep the other models
 * from running.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/module.h"
#include "core/version.h"
#include "host/tStation.h"
#include "platform/os/packageEventLog.h"
#include "platform/os/tClock.h"
#include "platform/os/text.h"

namespace nHost {
namespace {

constexpr const char* kUsage = R"(Usage: ./run [--real-time] [MODEL...]

Loads the module and takes a simulated board of each model through attach, self-test,
a self-calibration and a measurement. Exits with 1 if anything fails, and with 2 for
an argument that it does not know.

  MODEL        PXI-QenA, PCI-QenA, PCI-QenB, PXI-LarA or PXI-LarB; all five by default
  --real-time  wait as long as real boards would: up to two and a half minutes for each
  --help       show this text
)";

constexpr f64 kToneVolts = 5;
// tStation takes 10240 scans at 102400 a second, which is 0.1 s and so 100 whole periods of this
// tone. Whole periods keep the mean and the amplitude free of a partial cycle's share.
constexpr f64 kToneHertz = 1000;
constexpr f64 kOutputVolts = 2.5;
// What a calibrated board must achieve.
constexpr f64 kInputLimitPPM = 2;
// For the tone's amplitude and the driven output alike: a 5 V tone may read from 4.999 to 5.001 V.
constexpr f64 kSignalLimitVolts = 0.001;
// Only an external calibration trims the clock.
constexpr f64 kToneLimitHertz = 0.2;

// The errors stay NAN until a measurement succeeds, and printTable shows that as a dash. An empty
// failure means success.
struct tOutcome {
  std::string model;
  bool passedSelfTest = false;
  f64 errorBefore = NAN;
  f64 errorAfter = NAN;
  f64 boardSeconds = 0;
  std::string failure{};
};

tOutcome exercise(const nSim::tModel& model, bool announcesSteps) {
  tOutcome outcome{.model = std::string(model.name)};
  tStatus2 status;
  const u64 began = tClock::now();
  const auto say = [&](const std::string& text) { std::printf("%s: %s\n", outcome.model.c_str(), text.c_str()); };
  // The work answers whether its result is right.
  const auto step = [&](const std::string& name, const auto& work) {
    // After the first failure the remaining steps do nothing, so its message is kept and no later
    // step uses a station that failed to attach.
    if (!outcome.failure.empty()) return;
    if (announcesSteps) say(name + "...");
    const bool isRight = work();
    // The status is looked at before the answer, since the result of a failed step means little.
    if (status.isFatal()) {
      outcome.failure = name + " gave status " + status.toString();
    } else if (!isRight) {
      outcome.failure = name + " gave a wrong result";
    }
  };

  // Optional, so that the construction can run inside the first step and have its status reported
  // like the others.
  std::optional<tStation> station;
  step("attaching", [&] {
    station.emplace(model, status);
    return true;
  });
  step("self-testing", [&] {
    station->selfTest(status);
    return outcome.passedSelfTest = status.isNotFatal();
  });
  step("measuring the error", [&] {
    const f64 error = station->measureInputError(status);
    if (status.isNotFatal()) outcome.errorBefore = error;
    return true;
  });
  step("self-calibrating", [&] {
    station->selfCalibrate(status);
    return true;
  });
  step("measuring the error again", [&] {
    const f64 error = station->measureInputError(status);
    if (status.isNotFatal()) outcome.errorAfter = error;
    return error <= kInputLimitPPM;
  });
  step("acquiring a tone", [&] {
    const tReading tone = station->acquireTone(kToneVolts, kToneHertz, status);
    say(oskSPrintf("a tone of %g V at %g Hz reads as %.4f V at %.2f Hz", kToneVolts, kToneHertz, tone.amplitude,
                   tone.hertz));
    return std::abs(tone.amplitude - kToneVolts) <= kSignalLimitVolts &&
           std::abs(tone.hertz - kToneHertz) <= kToneLimitHertz;
  });
  if (model.outputCount != 0) {
    step("driving an output", [&] {
      const f64 volts = station->driveOutput(kOutputVolts, status);
      say(oskSPrintf("an output set to %g V shows %.4f V", kOutputVolts, volts));
      return std::abs(volts - kOutputVolts) <= kSignalLimitVolts;
    });
  }

  if (!outcome.failure.empty()) say("FAILED: " + outcome.failure);
  // The clock counts nanoseconds: a difference of 1,500,000,000 becomes 1.5 s.
  outcome.boardSeconds = 1e-9 * static_cast<f64>(tClock::now() - began);
  return outcome;
}

void printTable(const std::vector<tOutcome>& outcomes) {
  constexpr const char* kRow = "%-9s %-9s %14s %13s %11s  %s\n";
  const auto ppm = [](f64 error) { return std::isnan(error) ? "-" : oskSPrintf("%.2f ppm", error); };
  std::printf(kRow, "model", "self-test", "error before", "error after", "board time", "result");
  for (const tOutcome& each : outcomes) {
    std::printf(kRow, each.model.c_str(), each.passedSelfTest ? "passed" : "failed", ppm(each.errorBefore).c_str(),
                ppm(each.errorAfter).c_str(), oskSPrintf("%.1f s", each.boardSeconds).c_str(),
                each.failure.empty() ? "ok" : "FAILED");
  }
}

// Answers whether everything worked.
bool runModule(const std::vector<nSim::tModel>& models, bool isRealTime) {
  if (isRealTime) tClock::setMode(tClock::tMode::kReal);
  if (!dllEntryPoint(nullptr, kProcessAttach, nullptr)) {
    std::fputs("The module refused to load.\n", stderr);
    return false;
  }
  i32 unused = 0;
  std::printf("ziderav %s, on simulated boards\n\n", getCurrentVersion(unused).toString().c_str());

  // Must outlive the exercises and the detach, because its destructor deletes the bitstreams.
  const tDriverDirectory bitstreams;
  std::vector<tOutcome> outcomes(models.size());
  std::transform(models.begin(), models.end(), outcomes.begin(),
                 [&](const nSim::tModel& model) { return exercise(model, isRealTime); });
  // By now each exercise has returned and destroyed its station, so the module is not unloaded
  // under a board in use.
  dllEntryPoint(nullptr, kProcessDetach, nullptr);

  std::printf("\nPackage event log:\n");
  for (const tPackageEvent& entry : takePackageEvents()) {
    std::printf("  event %u  %s %s\n", entry.event, entry.fileName.c_str(), entry.version.c_str());
  }
  std::printf("\n");
  printTable(outcomes);
  return std::all_of(outcomes.begin(), outcomes.end(), [](const tOutcome& each) { return each.failure.empty(); });
}

}  // namespace
}  // namespace nHost

int main(int argumentCount, char** arguments) {
  std::vector<nSim::tModel> models;
  bool isRealTime = false;
  for (const std::string_view argument : std::span(arguments + 1, argumentCount - 1)) {
    const auto model = std::find_if(nSim::kModels.begin(), nSim::kModels.end(),
                                    [&](const nSim::tModel& each) { return each.name == argument; });
    if (model != nSim::kModels.end()) {
      // A model named twice is exercised twice, and the table keeps the order of the arguments.
      models.push_back(*model);
    } else if (argument == "--real-time") {
      isRealTime = true;
    } else if (argument == "--help") {
      // Arguments are handled from left to right, so an unknown one before --help still ends with
      // 2.
      std::fputs(nHost::kUsage, stdout);
      return 0;
    } else {
      // Printing argument.data() with %s works because the view covers a whole C string, up to its
      // terminating zero.
      std::fprintf(stderr, "'%s' is neither a model nor an option.\n\n%s", argument.data(), nHost::kUsage);
      return 2;
    }
  }
  // Options alone also leave the list empty, so --real-time by itself runs the default models.
  if (models.empty()) models.assign(nSim::kModels.begin(), nSim::kModels.end());

  // Progress must show as it happens, through a pipe as well.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  return nHost::runModule(models, isRealTime) ? 0 : 1;
}
