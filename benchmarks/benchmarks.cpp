// Measures the module against its targets for speed and memory. tools/bench builds and runs it.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "calibration/larx/tCalibrationLibLarx.h"
#include "core/module.h"
#include "host/tStation.h"
#include "platform/os/tClock.h"
#include "platform/os/text.h"
#include "primitives/shared/tAIEventGenerator.h"
#include "regmap/tRegMapLarx.h"
#include "regmap/tRegMapQenA.h"

namespace {

// Every block of the standard allocator carries its size in front.
constexpr std::size_t kHeaderBytes = alignof(std::max_align_t);
u64 standardAllocations = 0;
i64 standardBytesInUse = 0;

}  // namespace

// Not inlined, or g++ takes the pair for a mismatch.
[[gnu::noinline]] void* operator new(std::size_t bytes) {
  auto* block = static_cast<std::byte*>(std::malloc(kHeaderBytes + bytes));
  if (block == nullptr) std::abort();
  ++standardAllocations;
  standardBytesInUse += *new (block) i64(static_cast<i64>(bytes));
  return block + kHeaderBytes;
}

[[gnu::noinline]] void operator delete(void* memory) noexcept {
  if (memory == nullptr) return;
  void* block = static_cast<std::byte*>(memory) - kHeaderBytes;
  standardBytesInUse -= *static_cast<i64*>(block);
  std::free(block);
}

void operator delete(void* memory, std::size_t /*bytes*/) noexcept { operator delete(memory); }

namespace nKTVIBR100 {
namespace {

constexpr int kRepetitions = 5;

bool hasMissed = false;

void report(const std::string& what, const std::string& figure, const char* target, bool isMet) {
  std::printf("%-52s %14s   %-16s %s\n", what.c_str(), figure.c_str(), target, isMet ? "ok" : "MISSED");
  hasMissed |= !isMet;
}

void reportCount(const std::string& what, u64 count, u64 expected) {
  report(what, std::to_string(count), std::to_string(expected).c_str(), count == expected);
}

void expectSuccess(const std::string& what, const tStatus2& status) {
  if (status.isFatal()) report(what, status.toString(), "no error", false);
}

u64 countAllocations() { return standardAllocations + tHeapMonitor::getRequestCount(); }

// The best of a few runs, since other processes can only add to it.
template <class Work>
f64 secondsFor(Work work) {
  struct tBestRun : benchmark::BenchmarkReporter {
    bool ReportContext(const Context& /*context*/) override { return true; }
    void ReportRuns(const std::vector<Run>& runs) override {
      for (const Run& run : runs) {
        if (run.run_type == Run::RT_Iteration) seconds = std::min(seconds, run.cpu_accumulated_time / run.iterations);
      }
    }
    f64 seconds = INFINITY;
  } best;
  benchmark::RegisterBenchmark("work",
                               [&](benchmark::State& state) {
                                 for (auto _ : state) work();
                               })
      ->Repetitions(kRepetitions)
      ->MinTime(0.1);
  benchmark::RunSpecifiedBenchmarks(&best);
  benchmark::ClearRegisteredBenchmarks();
  return best.seconds;
}

// One kind of wait that a self-calibration cannot avoid, however fast the module: how many, and how long each.
struct tWait {
  std::string what;
  u32 count;
  f64 seconds;
};
using tFloor = std::vector<tWait>;

f64 totalOf(const tFloor& floor) {
  f64 total = 0;
  for (const tWait& wait : floor) total += wait.count * wait.seconds;
  return total;
}

// Every reading of both families takes 131072 samples, after the runtime's settling wait of nine times 125 ms.
constexpr f64 kSampleCount = 131072;
constexpr f64 kSettleBeforeReading = 9 * 0.125;
// The serial EEPROMs write a 16-byte page at a time, and each page takes a write cycle of 10 ms.
constexpr u32 kPageBytes = 16;
constexpr f64 kPageWriteCycle = 0.010;

// The write cycles of a write of count bytes from first: one for each page that it touches.
u32 pagesOf(u32 first, u32 count) { return (first + count - 1) / kPageBytes - first / kPageBytes + 1; }

tFloor readingsAt(u32 count, f64 rate, const char* what) {
  return {{oskSPrintf("%s, acquired at %.0f S/s", what, rate), count, kSampleCount / rate},
          {std::string(what) + ", settling first", count, kSettleBeforeReading}};
}

// Two passes over the channels, an offset and a gain reading each and one discarded reading after every pass. Then
// area 0 takes its time stamp (at 118) and temperature (126), each channel's gain (from 54) and offset (from 86)
// constant, and the checksum (0), in writes that are split at page ends.
tFloor qenxFloor(u32 channels) {
  tFloor floor = readingsAt(2 * (2 * channels + 1), 102400, "readings");
  u32 pages = pagesOf(118, 8) + pagesOf(126, 4) + pagesOf(0, 2);
  for (u32 channel = 0; channel < channels; ++channel)
    pages += pagesOf(54 + 4 * channel, 4) + pagesOf(86 + 4 * channel, 4);
  floor.push_back({"EEPROM page write cycles", pages, kPageWriteCycle});
  return floor;
}

// The converters settle once before the inputs are measured, for 34831 samples at 204800 S/s and 1 ms: nine waits
// of an eighth of that in whole microseconds. Each of two passes then reads six offset ranges and two gain ranges,
// every channel and one closing offset reading each. With outputs, each pass also reads every output's three ranges
// at two levels back through input 0. Then the whole shadow of area 0 (bytes 44 to 255) and the checksum go to the
// chip.
tFloor larxFloor(u32 inputs, u32 outputs) {
  constexpr f64 kRate = 204800;
  const u32 settleMicroseconds = static_cast<u32>(34831 / kRate * 1e6 + 1000) / 8;
  tFloor floor = {{"converter settling, in nine waits", 9, 1e-6 * settleMicroseconds}};
  const auto add = [&](const tFloor& waits) { floor.insert(floor.end(), waits.begin(), waits.end()); };
  add(readingsAt(2 * 8 * (inputs + 1), kRate, "input readings"));
  if (outputs > 0) add(readingsAt(2 * outputs * 3 * 2, kRate, "output readings"));
  floor.push_back({"EEPROM page write cycles", pagesOf(44, 212) + pagesOf(0, 2), kPageWriteCycle});
  return floor;
}

void measureSelfCalibration(const nSim::tModel& model, const tFloor& floor) {
  const f64 floorSeconds = totalOf(floor);
  const std::string name = std::string(model.name) + " self-calibration";
  tStatus2 status;
  nHost::tStation station(model, status);
  f64 boardSeconds = 0;
  const f64 realSeconds = secondsFor([&] {
    const u64 began = tClock::now();
    station.selfCalibrate(status);
    boardSeconds = std::max(boardSeconds, 1e-9 * static_cast<f64>(tClock::now() - began));
  });
  expectSuccess(name, status);
  const f64 ratio = boardSeconds / floorSeconds;
  report(name + oskSPrintf(", against %.2f s", floorSeconds), oskSPrintf("%.3f x", ratio), "1.00 to 1.05 x",
         ratio >= 1 && ratio <= 1.05);
  for (const tWait& wait : floor) {
    std::printf("  %-50s %12.3f s   %u x %.6f s\n", wait.what.c_str(), wait.count * wait.seconds, wait.count,
                wait.seconds);
  }
  report(name + ", virtual clock", oskSPrintf("%.0f x faster", boardSeconds / realSeconds), "at least 500 x",
         boardSeconds / realSeconds >= 500);
}

class tIdleBoard final : public iBoard {
  u32 getProductID() const override { return 0; }
  bool hasRegion(u32) const override { return true; }
  u32 read(u32, u32, u32) override { return 0; }
  void write(u32, u32, u32, u32) override {}
  u64 advance() override { return tClock::kNever; }
  bool isInterrupting() override { return false; }
  void connectInputDMA(iSampleSink*) override {}
  void connectOutputDMA(iSampleSource*) override {}
};

// The value changes every time, so that every write reaches the bus.
template <class Map, class BareWrite>
void measureFieldWrite(const std::string& family, tFieldID field, BareWrite bareWrite) {
  tIdleBoard board;
  const tDeviceSlot slot(board);
  tStatus2 status;
  Map map(slot.getDeviceNumber(), 0, &status);
  const tOwnedBus bus(busNewBusObject(slot.getDeviceNumber(), &status.code()));
  const tAddressSpace space = bus->mapAddressSpace(0, 0, 0, &status.code());

  u32 value = 0;
  const auto fieldWrite = [&] { map[field.index].writeField(field.field, value ^= 1, &status, false); };
  const f64 ratio = secondsFor(fieldWrite) / secondsFor([&] { bareWrite(*bus, space, value ^= 1); });
  report(family + " field write, against its bare bus writes", oskSPrintf("%.1f x", ratio), "at most 5 x", ratio <= 5);
  const u64 before = countAllocations();
  fieldWrite();
  const u64 allocations = countAllocations() - before;
  reportCount(family + " field write, allocations", allocations, 0);
  expectSuccess(family + " field write", status);
}

// Checks run in the order in which they were attached, so two probes can enclose the event generator's.
void measureInterruptCheck() {
  struct tProbe : iInterruptCallback {
    u32 handler() override {
      allocations = countAllocations();
      time = tClock::now();
      return 0;
    }
    u64 allocations = 0;
    u64 time = 0;
  } before, after;

  const auto board = nSim::makeBoard(nSim::kPXIQenA);
  const tDeviceSlot slot(*board);
  tStatus2 status;
  nKTTKR200::tTKR chip(slot.getDeviceNumber(), 0, &status);
  tTKRHelper timing(chip);
  timing.initialize(status);
  timing.initInterruptControl(1, status);
  const tAIEventGeneratorPrimitiveSettings settings;
  tAIEventGenerator generator(timing, slot.getDeviceNumber(), status);
  generator.setSettings(settings);

  const tOwnedBus bus(busNewBusObject(slot.getDeviceNumber(), &status.code()));
  bus->attachInterrupt(-1, 1, before, before, &status.code());
  generator.arm(status);
  bus->attachInterrupt(-1, 1, after, after, &status.code());

  // The simulated chip allocates when one of its words is first written.
  timing.acknowledgeAIInterruptBit13(status);
  timing.setAIRegister8Bit13Locked(status);

  u64 reads = 0;
  board->watchBus([&](const nSim::tAccess& access) {
    reads += !access.isWrite && tExecutionContext::isIn(tExecutionContext::kInterruptCheck);
  });
  constexpr u32 kOverrunAndCompletion = 1 << 10 | 1 << 6;
  board->raiseAIStatus(kOverrunAndCompletion);
  tClock::sleep(0);

  expectSuccess("interrupt check", status);
  reportCount("interrupt check, reads", reads, 1);
  reportCount("interrupt check, allocations", after.allocations - before.allocations, 0);
  reportCount("interrupt check, nanoseconds waited", after.time - before.time, 0);
}

void measureFrequencyEstimate() {
  constexpr std::size_t kSampleCount = 131072;
  constexpr f64 kRate = 204800;
  std::vector<i32> samples(kSampleCount);
  for (std::size_t index = 0; index < kSampleCount; ++index) {
    samples[index] = static_cast<i32>(1e9 * std::sin(2 * std::numbers::pi * 1000.3 * static_cast<f64>(index) / kRate));
  }
  std::vector<f64> work(kSampleCount);
  tStatus2 status;
  const f64 seconds =
      secondsFor([&] { benchmark::DoNotOptimize(tCalibrationLibLarx::estimatePeak(samples, work, status)); });
  expectSuccess("frequency estimate", status);
  const f64 percent = 100 * seconds / (kSampleCount / kRate);
  report("frequency estimate, against its 640 ms of samples", oskSPrintf("%.2f %%", percent), "at most 2 %",
         percent <= 2);
}

void measureHostMemory() {
  posix_spawn_file_actions_t silenced;
  posix_spawn_file_actions_init(&silenced);
  posix_spawn_file_actions_addopen(&silenced, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  char path[] = HOST_PATH;
  char* arguments[] = {path, nullptr};
  pid_t host = 0;
  int result = -1;
  rusage usage{};
  if (posix_spawn(&host, path, &silenced, nullptr, arguments, environ) == 0) wait4(host, &result, 0, &usage);
  posix_spawn_file_actions_destroy(&silenced);

  const f64 mebibytes = static_cast<f64>(usage.ru_maxrss) / 1024;
  report("peak memory of the host over all five boards", result == 0 ? oskSPrintf("%.1f MiB", mebibytes) : "it failed",
         "at most 32 MiB", result == 0 && mebibytes <= 32);
}

void measureGrowth(const nSim::tModel& model) {
  tStatus2 status;
  nHost::tStation station(model, status);
  station.reset(status);
  const i64 bytesBefore = standardBytesInUse;
  const u64 blocksBefore = tHeapMonitor::getLiveBlockCount();
  for (int count = 0; count < 1000; ++count) station.reset(status);
  const i64 bytes = standardBytesInUse - bytesBefore;
  const u64 blocks = tHeapMonitor::getLiveBlockCount() - blocksBefore;

  const std::string name = std::string(model.name) + " growth over 1000 resets";
  expectSuccess(name, status);
  report(name + ", bytes", std::to_string(bytes), "0", bytes <= 0);
  reportCount(name + ", platform blocks", blocks, 0);
}

void measureAll() {
  // First, while this process is small: a child starts with its parent's peak.
  measureHostMemory();
  const nHost::tDriverDirectory bitstreams;
  measureGrowth(nSim::kPXIQenA);
  measureGrowth(nSim::kPXILarA);

  measureSelfCalibration(nSim::kPXIQenA, qenxFloor(8));
  measureSelfCalibration(nSim::kPCIQenB, qenxFloor(4));
  measureSelfCalibration(nSim::kPXILarA, larxFloor(2, 2));
  measureSelfCalibration(nSim::kPXILarB, larxFloor(4, 0));

  measureFieldWrite<tRegMapQenA>("Qenx", {7, 1}, [](iBus& bus, tAddressSpace space, u32 value) {
    bus.write16(space, 18, 0x5209, kBusWriteFlags);
    bus.write16(space, 22, value, kBusWriteFlags);
  });
  measureFieldWrite<tRegMapLarx>("Larx", {34, 1}, [](iBus& bus, tAddressSpace space, u32 value) {
    bus.write32(space, 0x210, value, kBusWriteFlags);
  });
  measureInterruptCheck();
  measureFrequencyEstimate();
}

}  // namespace
}  // namespace nKTVIBR100

int main() {
  using namespace nKTVIBR100;
  if (!dllEntryPoint(nullptr, kProcessAttach, nullptr)) return 1;
  std::printf("%-52s %14s   %s\n", "", "measured", "target");
  measureAll();
  dllEntryPoint(nullptr, kProcessDetach, nullptr);
  return hasMissed ? 1 : 0;
}
