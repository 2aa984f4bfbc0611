#include <cstdlib>
#include <map>
#include <set>

#include "core/controlCodes.h"
#include "core/names.h"
#include "platform/framework/controlBlocks.h"
#include "platform/framework/tResourcePool.h"
#include "primitives/tSupervisorFrame.h"
#include "settings/everySettingsClass.h"
#include "settings/tDDSLarxPrimitiveSettings.h"
#include "tests/support/tDeviceTest.h"
#include "tests/support/tEveryPrimitive.h"

namespace nKTVIBR100 {
namespace {

using nKTWUL100::tFixedSizeControlParameterBlock;

constexpr u32 kHighestState = 6;
// Stands for a call that no state of the tracker governs.
constexpr u32 kAnyState = 99;
constexpr i32 kIllegalTransition = -223006;

// The supervisors whose tracker is made at each initialize, so that a second one in state 1 starts over.
const std::set<std::string_view> kTrackerMadeAtInitialize{"nKTVIBR100::tAIDecimationFilterPrimitiveSupervisor",
                                                          "nKTVIBR100::tDDSQenAPrimitiveSupervisor",
                                                          "nKTVIBR100::tAOEventGeneratorPrimitiveSupervisor",
                                                          "nKTVIBR100::tAOControllerPrimitiveSupervisor",
                                                          "nKTVIBR100::tDACConfigLarAPrimitiveSupervisor",
                                                          "nKTVIBR100::tAOInterpolationFilterLarAPrimitiveSupervisor",
                                                          "nKTVIBR100::tAIAOTimingArbitratorLarxPrimitiveSupervisor"};
// Those that are never started: 2 and 3 do not concern their tracker.
const std::set<std::string_view> kNeverStarted{
    "nKTVIBR100::tDDSQenAPrimitiveSupervisor",         "nKTVIBR100::tEEPROMQenxPrimitiveSupervisor",
    "nKTVIBR100::tFPGAUpdatorQenxPrimitiveSupervisor", "nKTVIBR100::tEEPROMLarxPrimitiveSupervisor",
    "nKTVIBR100::tFPGAUpdatorLarxPrimitiveSupervisor", "nKTVIBR100::tAIAOTimingArbitratorLarxPrimitiveSupervisor"};
// Those that keep no tracker at all.
const std::set<std::string_view> kUntracked{"nKTVIBR100::tDDSLarxPrimitiveSupervisor",
                                            "nKTVIBR100::tAIDividerLarxPrimitiveSupervisor",
                                            "nKTVIBR100::tAODividerLarxPrimitiveSupervisor"};

enum class tKind {
  kInitialize,
  kUpdateSettings,
  kLink,
  kReserve,
  kBind,
  kUnbind,
  kUnreserve,
  kUnlink,
  kNotify,
  kCleanup,
  kControl
};

// One call to a supervisor. A control code comes with the blocks that its command reads and writes.
struct tCall {
  std::string name;
  tKind kind;
  u32 from = kAnyState;  // the state from which it steps
  u32 code = 0;
  std::vector<u8> in{};
  u32 outSize = 0;
};

std::vector<u8> littleEndian(std::initializer_list<u32> words, std::initializer_list<u8> bytes = {}) {
  std::vector<u8> block;
  for (const u32 word : words) {
    for (u32 shift = 0; shift < 32; shift += 8) block.push_back(static_cast<u8>(word >> shift));
  }
  block.insert(block.end(), bytes);
  return block;
}

// The commands of a supervisor that hold, program or read its hardware object.
std::vector<tCall> commandsOf(std::string_view supervisor) {
  constexpr u32 kTuningWord = 0x431BDE82;
  const std::map<std::string_view, std::vector<tCall>> commands{
      {"nKTVIBR100::tAIControllerPrimitiveSupervisor", {{"forced commit", tKind::kControl, 4, 262}}},
      {"nKTVIBR100::tAOControllerPrimitiveSupervisor",
       {{"forced commit", tKind::kControl, 4, 262}, {"read position", tKind::kControl, kAnyState, 261, {}, 12}}},
      {"nKTVIBR100::tOverloadQenAPrimitiveSupervisor", {{"read mask", tKind::kControl, kAnyState, 258, {}, 4}}},
      {"nKTVIBR100::tOverloadLarxPrimitiveSupervisor", {{"read mask", tKind::kControl, kAnyState, 258, {}, 4}}},
      {"nKTVIBR100::tDDSLarxPrimitiveSupervisor",
       {{"request a word", tKind::kControl, kAnyState, 259, littleEndian({kTuningWord}, {0}), 6},
        {"request a disabling", tKind::kControl, kAnyState, 259, littleEndian({kTuningWord}, {1}), 6}}},
      {"nKTVIBR100::tAIDividerLarxPrimitiveSupervisor",
       {{"program", tKind::kControl, kAnyState, 260, littleEndian({4}, {1, 1, 0})}}},
      {"nKTVIBR100::tAODividerLarxPrimitiveSupervisor",
       {{"program", tKind::kControl, kAnyState, 260, littleEndian({4}, {1, 1, 0})}}},
      {"nKTVIBR100::tEEPROMQenxPrimitiveSupervisor", {{"read", tKind::kControl, kAnyState, 260, littleEndian({0}), 1}}},
      {"nKTVIBR100::tEEPROMLarxPrimitiveSupervisor",
       {{"read", tKind::kControl, kAnyState, 260, littleEndian({0, 1}), 1}}},
  };
  const auto found = commands.find(supervisor);
  return found != commands.end() ? found->second : std::vector<tCall>{};
}

std::vector<tCall> callsOf(std::string_view supervisor) {
  std::vector<tCall> calls{{"initialize", tKind::kInitialize, 0},
                           {"update the settings", tKind::kUpdateSettings},
                           {"link", tKind::kLink, 1},
                           {"reserve", tKind::kReserve, 2},
                           {"bind", tKind::kBind, 3},
                           {"unbind", tKind::kUnbind, 4},
                           {"unreserve", tKind::kUnreserve, 3},
                           {"unlink", tKind::kUnlink, 2},
                           {"notify", tKind::kNotify},
                           {"cleanup", tKind::kCleanup},
                           {"commit", tKind::kControl, 4, kControlCommit},
                           {"start", tKind::kControl, 5, kControlStart},
                           {"stop", tKind::kControl, 6, kControlStop},
                           {"uncommit", tKind::kControl, 5, kControlUncommit},
                           {"code 5", tKind::kControl, kAnyState, 5}};
  if (kNeverStarted.contains(supervisor)) {
    for (tCall& call : calls) {
      if (call.code == kControlStart || call.code == kControlStop) call.from = kAnyState;
    }
  }
  if (kUntracked.contains(supervisor)) {
    for (tCall& call : calls) call.from = kAnyState;
  }
  std::ranges::move(commandsOf(supervisor), std::back_inserter(calls));
  return calls;
}

// What follows the call, or what it is handed.
enum class tMode {
  // The framework's take-down.
  kTakeDown,
  // Each primitive of the task is given back by an unreserve alone, with no cleanup and no unbind before it; a
  // supervisor that no runtime holds is destroyed as it stands.
  kReleasesAlone,
  // The call is handed a status that already holds an error. It must do nothing: no step, no bus access, no other
  // code. Cleanup and notify, which take no status to heed, are left out.
  kHandedAnError,
};

struct tScenario {
  nSim::tModel model;
  u32 state;
  tMode mode;
};

void PrintTo(const tScenario& scenario, std::ostream* out) {
  constexpr const char* kModeNames[] = {"", ", released alone", ", handed an error"};
  *out << scenario.model.name << " from state " << scenario.state << kModeNames[static_cast<int>(scenario.mode)];
}

std::string testNameOf(const testing::TestParamInfo<tScenario>& info) {
  std::string model(info.param.model.name);
  std::erase(model, '-');
  return model + "_State" + std::to_string(info.param.state);
}

std::vector<tScenario> allScenarios(tMode mode) {
  std::vector<tScenario> scenarios;
  for (const nSim::tModel& model : nSim::kModels) {
    for (u32 state = 0; state <= kHighestState; ++state) scenarios.push_back({model, state, mode});
  }
  return scenarios;
}

// Takes each supervisor of a board to one state, makes one call there, and lets the framework take its task down and
// destroy it. Whatever the call, the board must then be at rest: nothing acquires or generates, no interrupt is
// attached, nobody holds the synthesizer or a reservation. A call that is not the supervisor's next step must be
// refused with -223006 and leave the state alone.
class LifecycleSweep : public tDeviceTest, public testing::WithParamInterface<tScenario> {
 protected:
  LifecycleSweep() : model(GetParam().model), state(GetParam().state), mode(GetParam().mode), board(plugIn(model)) {}

  void SetUp() override {
    device = &install(board);
    ASSERT_TRUE(takeCode(status, 0));
    handlesAtRest = openHandlesOf(board);
    tEveryPrimitive every(device->getGUID(), model, status);
    for (const auto& entry : every.boardPrimitives) {
      std::string name = entry.settings->getSupervisorClassName(status);
      // A resource goes by the name of its hardware class.
      resources.push_back({device->getGUID(), name.substr(0, name.find("PrimitiveSupervisor")), 0});
      supervisors.push_back(std::move(name));
    }
    ASSERT_TRUE(takeCode(status, 0));
  }

  void TearDown() override { uninstall(*device); }

  // Runs the call on the supervisor of entry `index`, and answers what went wrong, or nothing.
  std::string runCase(std::size_t index, const tCall& call);

  const nSim::tModel model;
  const u32 state;
  const tMode mode;
  nSim::tBoard& board;
  tInstalledDevice* device = nullptr;
  u32 handlesAtRest = 0;
  std::vector<std::string> supervisors;
  std::vector<nKTWUL100::tGeneralIdentifier> resources;

 private:
  // Answers the code that the call left.
  i32 make(const tCall& call, iPrimitiveSupervisor& supervisor, const tEveryPrimitive::tEntry& entry,
           nKTWUL110::iRuntime& runtime, tStatus2 own);
  void takeDown(iPrimitiveSupervisor& supervisor);
  std::string whatIsNotAtRest();
  std::string whoHoldsTheSynthesizer();
};

u32 stateOf(iPrimitiveSupervisor& supervisor) {
  tStatus2 dropped;
  const auto* frame = checkedCast<tSupervisorFrame>(&supervisor, dropped.code());
  return frame != nullptr ? frame->getState() : kAnyState;
}

i32 LifecycleSweep::make(const tCall& call, iPrimitiveSupervisor& supervisor, const tEveryPrimitive::tEntry& entry,
                         nKTWUL110::iRuntime& runtime, tStatus2 own) {
  tRuntimePeers peers(runtime);
  switch (call.kind) {
    case tKind::kInitialize:
      supervisor.initialize(*entry.settings, nullptr, own);
      break;
    case tKind::kUpdateSettings:
      supervisor.updateSettings(*entry.settings, own);
      break;
    case tKind::kLink:
      supervisor.link(peers, own);
      break;
    case tKind::kReserve:
      supervisor.reserve(own);
      break;
    case tKind::kBind:
      supervisor.bind(own);
      break;
    case tKind::kUnbind:
      supervisor.unbind(own);
      break;
    case tKind::kUnreserve:
      supervisor.unreserve(own);
      break;
    case tKind::kUnlink:
      supervisor.unlink(own);
      break;
    case tKind::kNotify:
      supervisor.notify(0);
      break;
    case tKind::kCleanup:
      supervisor.cleanup(own);
      break;
    case tKind::kControl: {
      // The blocks are made whatever the call is handed.
      tStatus2 made;
      tFixedSizeControlParameterBlock in(call.in.size(), made);
      std::ranges::copy(call.in, in.getStorage().begin());
      tFixedSizeControlParameterBlock out(call.outSize, made);
      supervisor.control(call.code, call.in.empty() ? nullptr : &in, call.outSize == 0 ? nullptr : &out, own);
      break;
    }
  }
  return own.getCode();
}

// As a runtime takes a primitive down, for one that no runtime holds.
void LifecycleSweep::takeDown(iPrimitiveSupervisor& supervisor) {
  tStatus2 dropped;
  supervisor.cleanup(dropped);
  supervisor.unbind(dropped.clear());
  supervisor.unreserve(dropped.clear());
  supervisor.unlink(dropped.clear());
}

// Gives back every primitive of the task, the last first as the framework does, each by an unreserve alone.
void releaseAlone(const tEveryPrimitive& every, const nHost::tTask& task, nKTWUL110::iRuntime& runtime) {
  for (auto entry = every.boardPrimitives.rbegin(); entry != every.boardPrimitives.rend(); ++entry) {
    if (entry->task != &task) continue;
    tStatus2 own;
    runtime.getPrimitive(entry->settings->getRuntimePrimitiveID(own), own)->unreserve(own);
  }
}

std::string LifecycleSweep::runCase(std::size_t index, const tCall& call) {
  const std::string_view name = supervisors[index];
  const bool isTracked = !kUntracked.contains(name);
  constexpr i32 kHandedCode = -223000;
  std::string fault;
  status.clear();
  {
    tEveryPrimitive every(device->getGUID(), model, status);
    const tEveryPrimitive::tEntry& entry = every.boardPrimitives[index];
    nHost::tTask& task = *entry.task;
    task.reserve(status);
    if (state >= 5) task.commit(status);
    // An output that is started from any of these states has its samples.
    if (state >= 4 && &task == every.generation) every.generation->write(status);
    if (state == 6) task.start(status);
    if (!isClean(status)) return "the task did not come up: " + status.toString();
    nKTWUL110::iRuntime& runtime = *task.getRuntime();

    // A supervisor in state 0 has never been initialized, so no runtime has it.
    std::unique_ptr<iPrimitiveSupervisor> bare;
    if (state == 0) bare = nKTKLM100::createByName<iPrimitiveSupervisor>(name, status.code());
    iPrimitiveSupervisor& supervisor =
        state == 0 ? *bare : *runtime.getPrimitive(entry.settings->getRuntimePrimitiveID(status), status);
    if (state != 0 && state <= 3) supervisor.unbind(status);
    if (state != 0 && state <= 2) supervisor.unreserve(status);
    if (state == 1) supervisor.unlink(status);
    if (!isClean(status)) return "the supervisor did not come down: " + status.toString();

    const u32 before = stateOf(supervisor);
    // A primitive that is never started stays committed.
    if (isTracked && before != state) return before == 5 && state == 6 ? "" : "not in its state";
    if (mode == tMode::kHandedAnError) {
      tStatus2 handed;
      nKTZEK100::tOrigin{"test", "lifecycleSweepTest"}.raise(handed, kHandedCode);
      const u64 accesses = board.getAccessCount();
      const i32 answered = make(call, supervisor, entry, runtime, handed);
      if (answered != kHandedCode) fault += "gave " + std::to_string(answered) + "; ";
      if (stateOf(supervisor) != before) fault += "moved to state " + std::to_string(stateOf(supervisor)) + "; ";
      if (board.getAccessCount() != accesses) fault += "went to the board; ";
      if (!fault.empty()) fault = "handed an error, " + fault;
    } else {
      const i32 code = make(call, supervisor, entry, runtime, {});
      const u32 after = stateOf(supervisor);
      const bool isOwnStep = call.from == before || (call.kind == tKind::kInitialize && before == 1 &&
                                                     kTrackerMadeAtInitialize.contains(name));
      if (isTracked && call.from != kAnyState && !isOwnStep) {
        // Those that do their work before the step may fail at the work first.
        const bool worksFirst = call.kind == tKind::kLink || call.kind == tKind::kReserve ||
                                call.kind == tKind::kBind || call.kind == tKind::kControl;
        if (code != kIllegalTransition && !(worksFirst && code < 0)) {
          fault += "gave " + std::to_string(code) + " instead of -223006; ";
        }
        if (after != before) fault += "moved to state " + std::to_string(after) + "; ";
      }
    }

    if (mode == tMode::kReleasesAlone) {
      bare.reset();
      releaseAlone(every, task, runtime);
      if (std::string left = whatIsNotAtRest(); !left.empty()) fault += "after the releases " + left;
    }
    if (bare) takeDown(*bare);
    runtime.unlink(status);
    status.clear();
    if (std::string left = whatIsNotAtRest(); !left.empty()) fault += "after the take-down " + left;
  }
  status.clear();
  if (std::string left = whatIsNotAtRest(); !left.empty()) fault += "after the destruction " + left;
  return fault;
}

std::string LifecycleSweep::whatIsNotAtRest() {
  std::string left;
  if (board.isAcquiring()) left += "the board acquires; ";
  if (board.isGenerating()) left += "the board generates; ";
  if (openHandlesOf(board) != handlesAtRest) left += "an interrupt is attached; ";
  tStatus2 own;
  nKTWUL100::tResourcePool& pool = *nKTWUL100::tResourcePool::instance(own);
  for (const auto& resource : resources) {
    pool.reserveResource(resource, nullptr, own);
    if (own.getCode() == nKTWUL100::kErrorResourceReserved) left += resource.name + " is reserved; ";
    pool.releaseResource(resource, nullptr, own.clear());
  }
  if (model.family == nSim::tFamily::kLarx) left += whoHoldsTheSynthesizer();
  return left;
}

// A new user of the synthesizer must be the first; asking for the word in force changes nothing on the board.
std::string LifecycleSweep::whoHoldsTheSynthesizer() {
  constexpr u32 kTuningWordRegister = 2;
  const u32 word = board.getRegister(kTuningWordRegister);
  if (word == 0) return "the synthesizer is disabled; ";
  tStatus2 own;
  auto probe = nKTKLM100::createByName<iPrimitiveSupervisor>("nKTVIBR100::tDDSLarxPrimitiveSupervisor", own.code());
  tDDSLarxPrimitiveSettings settings;
  settings.resourceIdentifier = nKTWUL100::tGeneralIdentifier{device->getGUID(), kDDSLarxName, 0};
  probe->initialize(settings, nullptr, own);
  probe->reserve(own);
  tFixedSizeControlParameterBlock in(5, own);
  in.writeU32(word, own);
  in.writeU8(0, own);
  tFixedSizeControlParameterBlock out(6, own);
  probe->control(kDDSLarxRequestTuningWord, &in, &out, own);
  const bool isFirst = out.getStorage()[0] == 1;
  probe->control(kControlUncommit, nullptr, nullptr, own);
  probe->unreserve(own);
  if (own.isFatal()) return "the synthesizer could not be asked: " + own.toString() + "; ";
  return isFirst ? "" : "somebody holds the synthesizer; ";
}

// LIFECYCLE_SWEEP_CASE=text runs only the cases whose supervisor and call, as a failure names them, contain the text.
TEST_P(LifecycleSweep, LeavesTheBoardAtRest) {
  const char* only = std::getenv("LIFECYCLE_SWEEP_CASE");
  std::size_t cases = 0;
  std::vector<std::string> faults;
  for (std::size_t index = 0; index < supervisors.size(); ++index) {
    for (const tCall& call : callsOf(supervisors[index])) {
      if (mode == tMode::kHandedAnError && (call.kind == tKind::kCleanup || call.kind == tKind::kNotify)) continue;
      if (only != nullptr && (supervisors[index] + ", " + call.name).find(only) == std::string::npos) continue;
      ++cases;
      const std::string fault = runCase(index, call);
      if (fault.empty()) continue;
      faults.push_back(supervisors[index] + ", " + call.name + ": " + fault);
      // What the fault has left behind must not count against the cases after it.
      device->runInitializer(status.clear());
      ASSERT_TRUE(takeCode(status, 0)) << "the bring-up after " << faults.back();
      handlesAtRest = openHandlesOf(board);
    }
  }
  for (const std::string& fault : faults) ADD_FAILURE() << model.name << " from state " << state << ", " << fault;
  std::printf("%zu cases\n", cases);
}

INSTANTIATE_TEST_SUITE_P(All, LifecycleSweep, testing::ValuesIn(allScenarios(tMode::kTakeDown)), testNameOf);
INSTANTIATE_TEST_SUITE_P(ReleasesAlone, LifecycleSweep, testing::ValuesIn(allScenarios(tMode::kReleasesAlone)),
                         testNameOf);
INSTANTIATE_TEST_SUITE_P(HandedAnError, LifecycleSweep, testing::ValuesIn(allScenarios(tMode::kHandedAnError)),
                         testNameOf);

// A copy of the settings that a supervisor could not work with, if it took it: the resource that it names is not there,
// nor, for one that has a synthesizer among its peers, the synthesizer. Null for settings of a class that it does not
// know.
template <class... Classes>
struct tMisdirected {
  static std::unique_ptr<nKTWUL100::tPrimitiveSettings> of(const nKTWUL100::tPrimitiveSettings& settings) {
    std::unique_ptr<nKTWUL100::tPrimitiveSettings> answer;
    const auto tryAs = [&]<class Settings>(const Settings* own) {
      tStatus2 made;
      std::unique_ptr<Settings> copy = own != nullptr ? own->cloneSettings(made) : nullptr;
      if (copy == nullptr) return;
      copy->resourceIdentifier = tGeneralIdentifier{own->resourceIdentifier.get().device, "nothing of the kind", 0};
      if constexpr (requires { copy->ddsPrimitiveID; }) copy->ddsPrimitiveID = own->ddsPrimitiveID.get() + 1000;
      answer = std::move(copy);
    };
    (tryAs(objectCast<Classes>(&settings)), ...);
    return answer;
  }
};

std::unique_ptr<nKTWUL100::tPrimitiveSettings> misdirected(const nKTWUL100::tPrimitiveSettings& settings) {
  return tForEverySettingsClass<tMisdirected>::of(settings);
}

class SettingsUpdate : public tDeviceTest, public testing::WithParamInterface<nSim::tModel> {};

// A settings update that is handed an error keeps the settings that the supervisor has: taken down to where it has
// only its settings, each supervisor of the board then links, reserves and binds as before.
TEST_P(SettingsUpdate, HandedAnErrorLeavesTheSettingsAsTheyWere) {
  const nSim::tModel& model = GetParam();
  nSim::tBoard& board = plugIn(model);
  tInstalledDevice& device = install(board);
  ASSERT_TRUE(takeCode(status, 0));
  const std::size_t count = tEveryPrimitive(device.getGUID(), model, status).boardPrimitives.size();
  for (std::size_t index = 0; index < count; ++index) {
    tEveryPrimitive every(device.getGUID(), model, status);
    const tEveryPrimitive::tEntry& entry = every.boardPrimitives[index];
    const std::string name = entry.settings->getSupervisorClassName(status);
    const auto other = misdirected(*entry.settings);
    ASSERT_NE(other, nullptr) << name;
    entry.task->reserve(status);
    nKTWUL110::iRuntime& runtime = *entry.task->getRuntime();
    iPrimitiveSupervisor& supervisor = *runtime.getPrimitive(entry.settings->getRuntimePrimitiveID(status), status);
    supervisor.unbind(status);
    supervisor.unreserve(status);
    supervisor.unlink(status);
    ASSERT_TRUE(takeCode(status, 0)) << name << " did not come down";

    constexpr i32 kHandedCode = -223000;
    tStatus2 handed;
    nKTZEK100::tOrigin{"test", "lifecycleSweepTest"}.raise(handed, kHandedCode);
    supervisor.updateSettings(*other, handed);
    EXPECT_EQ(handed.getCode(), kHandedCode) << name;
    tRuntimePeers peers(runtime);
    supervisor.link(peers, status);
    supervisor.reserve(status);
    supervisor.bind(status);
    EXPECT_TRUE(takeCode(status, 0)) << name;
  }
  uninstall(device);
}

INSTANTIATE_TEST_SUITE_P(All, SettingsUpdate, testing::ValuesIn(nSim::kModels));

}  // namespace
}  // namespace nKTVIBR100
