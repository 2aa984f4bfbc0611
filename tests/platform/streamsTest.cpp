#include <functional>
#include <numeric>
#include <random>
#include <thread>

#include "platform/dma/dmaSettings.h"
#include "platform/dma/iDMATransferCoordinator.h"
#include "platform/dma/tDeviceRegistrar.h"
#include "platform/framework/iRuntime.h"
#include "platform/os/iDeviceTree.h"
#include "platform/os/tClock.h"
#include "platform/streams/streamSupervisors.h"
#include "tests/support/tModuleTest.h"

namespace {

using namespace nKTFEN100;
using namespace nKTJOX100;
using namespace nKTRUZ110;
using namespace nKTWUL100;
using nKTKLM100::objectCast;
using nKTVIBR100::isClean;
using nKTVIBR100::takeCode;
using tSamples = std::vector<i32>;

constexpr u64 kMillisecond = 1'000'000;
constexpr i32 kBoardError = -200361;

tSamples ramp(std::size_t count, i32 first = 0) {
  tSamples samples(count);
  std::iota(samples.begin(), samples.end(), first);
  return samples;
}

// Each millisecond it moves seven samples either way, which splits scans. It also plays the controller: its interrupt
// service gives the coordinator the outcome at the time set.
class tRampBoard final : public iBoard, public iInterruptCallback {
 public:
  static constexpr u32 kSamplesPerTick = 7;

  u32 getProductID() const override { return 0; }
  bool hasRegion(u32 /*region*/) const override { return false; }
  u32 read(u32 /*region*/, u32 /*offset*/, u32 /*width*/) override { return 0; }
  void write(u32 /*region*/, u32 /*offset*/, u32 /*width*/, u32 /*value*/) override {}

  u64 advance() override {
    const std::lock_guard lock(_mutex);
    for (; _nextTick <= tClock::now(); _nextTick += kMillisecond) {
      if (sink != nullptr) {
        for (u32 i = 0; i < kSamplesPerTick; ++i) _fifo.push_back(_converted++);
        _fifo.erase(_fifo.begin(), _fifo.begin() + sink->accept(_fifo));
      }
      i32 block[kSamplesPerTick];
      if (source != nullptr) generated.insert(generated.end(), block, block + source->supply(block));
    }
    return _nextTick;
  }

  bool isInterrupting() override { return tClock::now() >= reportTime; }

  u32 handler() override {
    if (!tExecutionContext::isIn(tExecutionContext::kDeferredService)) return 1;
    reportTime = tClock::kNever;
    tStatus2 own;
    coordinator->reportCompletion(outcome, own);
    return 1;
  }

  void connectInputDMA(iSampleSink* end) override {
    const std::lock_guard lock(_mutex);
    sink = end;
    _fifo.clear();
    _converted = 0;
    _nextTick = tClock::now() + kMillisecond;
  }

  void connectOutputDMA(iSampleSource* end) override {
    const std::lock_guard lock(_mutex);
    source = end;
    _nextTick = tClock::now() + kMillisecond;
  }

  void reportAfter(u64 milliseconds, i32 code = 0) {
    reportTime = tClock::now() + milliseconds * kMillisecond;
    outcome = tStatus2(code);
  }

  iSampleSink* sink = nullptr;
  iSampleSource* source = nullptr;
  tSamples generated;
  iDMATransferCoordinator* coordinator = nullptr;
  u64 reportTime = tClock::kNever;
  tStatus2 outcome;

 private:
  std::mutex _mutex;
  tSamples _fifo;
  i32 _converted = 0;
  u64 _nextTick = tClock::now();
};

class tStreamTest : public nKTVIBR100::tModuleTest {
 protected:
  enum : u32 { kProxy, kDispatcher, kCoordinator, kUser, kKernel, kTap, kPrimitiveCount };

  tStreamTest() {
    tDeviceRegistrar::registerDevice(device, strategy.get(), status);
    bus->attachInterrupt(-1, 1, board, board, nullptr);
    input.kernelStreamID = kKernel;
    output.kernelStreamID = kKernel;
  }

  ~tStreamTest() override {
    runtime.reset();
    EXPECT_EQ(board.sink, nullptr);
    EXPECT_EQ(board.source, nullptr);
    busDeleteBusObject(bus);
  }

  // Peers come after the primitives that name them, so that every link has to look ahead.
  void build(tTransferDirection direction) {
    using tRelay = tNetworkProxyPrimitiveSettings;
    runtime = nKTWUL110::tRuntimeFactory::createRuntime("", status);
    const auto changes = tRuntimeSpecificationChangeListFactory::createChangeList(status);
    if (status.isFatal()) return;
    const auto add = [&](u32 id, auto settings, const char* className = nullptr) {
      settings.setRuntimePrimitiveID(id, status);
      changes->addPrimitive(settings, className != nullptr ? className : settings.getSupervisorClassName(status),
                            kUserEnvironment, status);
    };
    tRelay relay;
    relay.connectionText = "text";
    relay.servedStreamID = kUser;
    tDMATransferCoordinatorPrimitiveSettings coordinator;
    coordinator.direction = direction;
    coordinator.kernelStreamID = kKernel;
    coordinator.tapID = kTap;
    tDMATapPrimitiveSettings tap;
    tap.device = device;

    add(kCoordinator, coordinator);
    if (direction == kTransferInput) {
      add(kProxy, relay, tRelay::getBufferInputStreamNetworkProxyPrimitiveSupervisorClassName());
      add(kDispatcher, relay, tRelay::getBufferInputStreamNetworkDispatcherPrimitiveSupervisorClassName());
      add(kUser, input);
      add(kKernel, tBufferInputStreamKernelModeSettings());
    } else {
      add(kProxy, relay, tRelay::getBufferOutputStreamNetworkProxyPrimitiveSupervisorClassName());
      add(kDispatcher, relay, tRelay::getBufferOutputStreamNetworkDispatcherPrimitiveSupervisorClassName());
      add(kUser, output);
      add(kKernel, tBufferOutputStreamKernelModeSettings());
    }
    add(kTap, tap);
    runtime->applyChangeList(*changes, status);
    runtime->link(status);
    runtime->reserve(status);
    if (auto* supervisor = find<iDMATransferCoordinatorSupervisor>(kCoordinator)) {
      board.coordinator = supervisor->getTransferCoordinator(status);
    }
  }

  template <class T>
  T* find(u32 id) {
    return objectCast<T>(runtime->getPrimitive(id, status));
  }

  void send(u32 code, std::initializer_list<u32> ids) {
    for (const u32 id : ids) runtime->control({id, code}, nullptr, nullptr, status);
  }
  void start() {
    send(kControlCommit, {kTap, kCoordinator, kUser, kKernel});
    send(kControlStart, {kUser, kCoordinator, kTap});
  }
  void stop() {
    send(kControlStop, {kTap, kCoordinator, kKernel, kUser});
    send(kControlUncommit, {kKernel, kUser, kCoordinator, kTap});
  }

  iBufferInputStreamReader& reader() { return *find<iBufferInputStreamPrimitiveSupervisor>(stream)->getReader(status); }
  iBufferOutputStreamWriter& writer() {
    return *find<iBufferOutputStreamPrimitiveSupervisor>(stream)->getWriter(status);
  }

  tSamples read(u32 scans, u32 timeout = 1000) {
    const u32 channels = input.channelCount.get();
    tSamples samples(std::size_t{scans} * channels);
    tArrayWriter sink(samples.data(), samples.size() * sizeof(i32));
    samples.resize(std::size_t{reader().read(scans, timeout, sink, status)} * channels);
    return samples;
  }

  u32 write(const tSamples& samples, tStreamPosition position = kFromCurrentScan) {
    tArrayReader source(samples.data(), samples.size() * sizeof(i32));
    return writer().write(0, samples.size() / output.channelCount.get(), position, 0, 1000, source, status);
  }

  tRampBoard board;
  tDeviceSlot slot{board};
  iBus* bus = busNewBusObject(slot.getDeviceNumber(), nullptr);
  tGUID device;
  std::unique_ptr<tOSKDMAReservationStrategy> strategy =
      make<tOSKDMAReservationStrategy>(nullptr, slot.getDeviceNumber(), status);
  tBufferInputStreamUserModeSettings input;
  tBufferOutputStreamUserModeSettings output;
  std::unique_ptr<nKTWUL110::iRuntime> runtime;
  u32 stream = kUser;
};

TEST_F(tStreamTest, ArraysClipWithAWarning) {
  u8 bytes[] = {1, 2, 3}, copy[] = {0, 0, 0, 9};
  tArrayWriter sink(copy, 3);
  EXPECT_EQ(sink.writeByte(bytes + 2, status), 1);
  EXPECT_EQ(sink.getFreeSpace(status), 2);
  EXPECT_TRUE(isClean(status));
  EXPECT_EQ(sink.write(bytes, 3, status), 2);
  EXPECT_TRUE(takeCode(status, 88800));
  EXPECT_EQ(std::vector(copy, copy + 4), (std::vector<u8>{3, 1, 2, 9}));

  tArrayReader source(bytes, 3);
  EXPECT_EQ(source.read(copy, 2, status), 2);
  EXPECT_EQ(source.read(copy + 2, 2, status), 1);
  EXPECT_TRUE(takeCode(status, 88800));
  EXPECT_EQ(std::vector(copy, copy + 4), (std::vector<u8>{1, 2, 3, 9}));
}

TEST_F(tStreamTest, AFiniteReadEndsWithTheReportDirectlyOrThroughTheProxy) {
  input.totalScans = 70;
  build(kTransferInput);
  for (const u32 id : {kUser, kProxy}) {
    stream = id;
    start();
    const u64 began = tClock::now();
    board.reportAfter(25);
    EXPECT_EQ(read(20), ramp(20));
    EXPECT_EQ(tClock::now() - began, 3 * kMillisecond);
    // The samples are there after 10 ms, and the report comes just as the time runs out.
    EXPECT_EQ(read(50, 22), ramp(50, 20));
    EXPECT_EQ(tClock::now() - began, 25 * kMillisecond);
    EXPECT_TRUE(read(1).empty());
    stop();
    EXPECT_TRUE(isClean(status));
  }
}

TEST_F(tStreamTest, AFiniteReadSaysWhyItFailed) {
  input.totalScans = 70;
  input.bufferSize = 20;
  build(kTransferInput);
  read(70);
  EXPECT_TRUE(takeCode(status, kErrorStreamNotRunning));

  start();
  const u64 began = tClock::now();
  EXPECT_EQ(read(70, 40), ramp(70));
  EXPECT_TRUE(takeCode(status, kErrorStreamTimedOut));
  EXPECT_EQ(tClock::now() - began, 40 * kMillisecond);
  stop();

  start();
  board.reportAfter(5, kBoardError);
  read(70);
  EXPECT_TRUE(takeCode(status, kBoardError));
  board.coordinator->reportCompletion({}, status);
  read(1);
  EXPECT_TRUE(takeCode(status, kBoardError)) << "a later clean report hid the error";
  stop();

  // Nobody reads until the end, so most of the samples never leave the board.
  start();
  board.reportAfter(15);
  tClock::sleep(20 * kMillisecond);
  EXPECT_EQ(read(70), ramp(20));
  EXPECT_TRUE(takeCode(status, kErrorStreamBufferFull));
}

TEST_F(tStreamTest, AContinuousAcquisitionLosesNothingAroundTheRing) {
  input.bufferSize = 10;
  input.channelCount = 3;
  build(kTransferInput);
  start();
  i32 next = 0;
  for (const u32 scans : {1, 4, 25, 9, 100}) {
    EXPECT_EQ(read(scans), ramp(scans * 3, next));
    next += static_cast<i32>(scans * 3);
    tClock::sleep(8 * kMillisecond);
  }
  EXPECT_TRUE(isClean(status));

  // A sink with room for a scan and a third takes one scan, and the next read goes on from there.
  i32 room[4];
  tArrayWriter sink(room, sizeof room);
  EXPECT_EQ(reader().read(5, 0, sink, status), 1);
  EXPECT_TRUE(takeCode(status, kWarningEndOfArray));
  EXPECT_EQ(read(2), ramp(6, next + 3));
}

TEST_F(tStreamTest, NewSettingsShapeTheNextCommitUnlessTheyMakeNoSense) {
  build(kTransferInput);
  input.setRuntimePrimitiveID(kUser, status);
  const struct {
    u64 scans;
    u32 channels, bytes;
    i32 code;
  } cases[] = {{0, 1, 4, kErrorBadArgument},
               {5, 0, 4, kErrorBadArgument},
               {5, 1, 2, kErrorBadArgument},
               {(1ULL << 32) + 5, 1, 4, kErrorBadArgument},
               {1 << 20, 1 << 20, 4, kErrorBadArgument},
               {5, 2, 4, 0}};
  for (const auto& each : cases) {
    input.totalScans = each.scans;
    input.channelCount = each.channels;
    input.bytesPerSample = each.bytes;
    find<iPrimitiveSupervisor>(kUser)->updateSettings(input, status);
    start();
    EXPECT_TRUE(takeCode(status, each.code)) << each.scans << " x " << each.channels;
  }
  board.reportAfter(5);
  EXPECT_EQ(read(8), ramp(10));
}

TEST_F(tStreamTest, WhatIsWrittenBeforeTheCommitRepeatsUpToTheTotal) {
  output.bufferSize = 4;
  output.totalScans = 8;
  build(kTransferOutput);
  for (const u32 id : {kUser, kProxy}) {
    stream = id;
    board.generated.clear();
    EXPECT_EQ(write(ramp(5, 50)), 4);
    EXPECT_TRUE(takeCode(status, kErrorStreamBufferFull));
    EXPECT_EQ(write({1, 2}, kFromFirstScan), 2);
    EXPECT_EQ(write({3}), 1);
    start();
    write({4});
    EXPECT_TRUE(takeCode(status, kErrorNotAllowedNow));
    board.reportAfter(5);
    writer().waitUntilDone(10, status);
    EXPECT_EQ(board.generated, (tSamples{1, 2, 3, 1, 2, 3, 1, 2}));
    stop();

    // Neither a stop nor an uncommit needs a start, and nothing is left for the next run.
    write({7});
    stop();
    EXPECT_TRUE(isClean(status));
  }
}

TEST_F(tStreamTest, WithoutRegenerationEachScanGoesOutOnceAndAnUnderrunReachesTheWriter) {
  output.bufferSize = 8;
  output.channelCount = 2;
  output.regenerates = 0;
  build(kTransferOutput);
  write(ramp(10));
  start();
  EXPECT_EQ(write(ramp(100, 10)), 50);
  board.reportAfter(20, kBoardError);
  writer().waitUntilDone(kWaitForever, status);
  EXPECT_TRUE(takeCode(status, kBoardError));
  EXPECT_EQ(board.generated, ramp(110));
  EXPECT_EQ(write({1, 2}), 0);
  EXPECT_TRUE(takeCode(status, kBoardError));
}

TEST_F(tStreamTest, LosingTheDeviceOrTheReservationWakesAWaitingReader) {
  const std::function<void(tStatus2&)> losses[] = {
      [&](tStatus2& own) { runtime->unreserve(own); },
      [&](tStatus2& own) { tDeviceRegistrar::unregisterDevice(device, own); }};
  input.totalScans = 10;
  for (const auto& lose : losses) {
    build(kTransferInput);
    start();
    iBufferInputStreamReader& source = reader();
    const u64 began = tClock::now();
    std::thread waiter([&] {
      i32 samples[10];
      tArrayWriter sink(samples, sizeof samples);
      source.read(10, kWaitForever, sink, status);
    });
    while (tClock::now() < began + 5 * kMillisecond) std::this_thread::yield();
    tStatus2 own;
    lose(own);
    waiter.join();
    EXPECT_TRUE(takeCode(status, kErrorResourceGone));
    EXPECT_EQ(board.sink, nullptr);
  }
  stop();
  start();
  EXPECT_TRUE(takeCode(status, kErrorDeviceNotFound));

  // A strategy that goes takes its registration along.
  tDeviceRegistrar::registerDevice(device, strategy.get(), status);
  start();
  EXPECT_NE(board.sink, nullptr);
  strategy.reset();
  EXPECT_EQ(board.sink, nullptr);
}

TEST_F(tStreamTest, AChannelServesOneTaskAtATime) {
  input.bufferSize = 10;
  build(kTransferInput);
  start();
  // Frees the relay's address for the second task.
  find<iPrimitiveSupervisor>(kDispatcher)->unlink(status);
  stream = kProxy;
  read(1);
  EXPECT_TRUE(takeCode(status, kErrorStreamNotConnected));

  auto first = std::move(runtime);
  build(kTransferInput);
  start();
  EXPECT_TRUE(takeCode(status, kErrorResourceReserved));
  stop();
  runtime = std::move(first);
  stream = kUser;
  EXPECT_EQ(read(30), ramp(30));
}

TEST_F(tStreamTest, EveryRefusedAllocationIsAnError) {
  input.totalScans = 10;
  for (u64 n = 1;; ++n) {
    const u64 before = tHeapMonitor::getRequestCount();
    tHeapMonitor::failRequest(n);
    build(kTransferInput);
    if (runtime) start();
    runtime.reset();
    const bool wasRefused = tHeapMonitor::getRequestCount() - before >= n;
    ASSERT_TRUE(takeCode(status, wasRefused ? kErrorOutOfMemory : 0)) << "request " << n;
    if (!wasRefused) break;
  }
}

TEST_F(tStreamTest, TheSupervisorsSurviveAnyOrderOfCalls) {
  struct tPeers final : iPeerLookup {
    iPrimitiveSupervisor* findPeer(u32 id) override { return id < all.size() ? all[id] : nullptr; }
    std::vector<iPrimitiveSupervisor*> all;
  };
  constexpr void (iPrimitiveSupervisor::*kSteps[])(tStatus2&) = {
      &iPrimitiveSupervisor::unbind, &iPrimitiveSupervisor::unreserve, &iPrimitiveSupervisor::unlink,
      &iPrimitiveSupervisor::cleanup};
  input.bufferSize = 10;
  output.bufferSize = 10;
  std::mt19937 random(1);
  for (const tTransferDirection direction : {kTransferInput, kTransferOutput}) {
    build(direction);
    tPeers peers;
    for (u32 id = 0; id < kPrimitiveCount; ++id) peers.all.push_back(runtime->getPrimitive(id, status));
    for (int i = 0; i < 20000; ++i) {
      iPrimitiveSupervisor& supervisor = *peers.all[random() % kPrimitiveCount];
      tStatus2 own;
      const u32 choice = random() % 32;
      if (choice < 4) {
        (supervisor.*kSteps[choice])(own);
      } else if (choice < 10) {
        supervisor.link(peers, own);
      } else if (choice < 16) {
        supervisor.bind(own);
      } else {
        supervisor.control(choice < 22 ? choice - 16 : kControlCommit + choice % 2, nullptr, nullptr, own);
      }
      tClock::sleep(kMillisecond);
    }

    runtime->unlink(status);
    runtime->link(status);
    runtime->reserve(status);
    if (direction == kTransferOutput) write(ramp(7));
    board.generated.clear();
    start();
    tClock::sleep(kMillisecond);
    EXPECT_EQ(direction == kTransferInput ? read(7) : board.generated, ramp(7));
    EXPECT_TRUE(isClean(status));
  }
}

}  // namespace
