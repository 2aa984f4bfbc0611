// The countdowns and the waits for the board.

#include "core/pollUntil.h"
#include "core/timers.h"
#include "regmap/larxFields.h"
#include "regmap/tRegMapHelperLarx.h"

namespace nKTVIBR100 {

using namespace nLarxFields;

namespace {

constexpr u32 kCountsPerMicrosecond = 33;
constexpr u32 kReadyRounds = 10;
constexpr u32 kStrobeWord = 0xFFFF;
constexpr u32 kDefaultDACWords[] = {0xFF, 0xFF, 0x30, 0x04, 0x03};

}  // namespace

void tRegMapHelperLarx::startCountdown(tFieldID id, u32 microseconds, tStatus2& status) {
  _map.write(id, microseconds * kCountsPerMicrosecond, status, kForced);
}

void tRegMapHelperLarx::writeRegister45(u32 microseconds, tStatus2& status) {
  startCountdown(kAIDividerCountdown, microseconds, status);
}

void tRegMapHelperLarx::writeRegister46(u32 microseconds, tStatus2& status) {
  startCountdown(kConverterCountdown, microseconds, status);
}

void tRegMapHelperLarx::writeRegister47(u32 microseconds, tStatus2& status) {
  startCountdown(kAODividerCountdown, microseconds, status);
}

u32 tRegMapHelperLarx::readRegister45(tStatus2& status) { return readOrZero(kAIDividerCountdown, status); }
u32 tRegMapHelperLarx::readRegister46(tStatus2& status) { return readOrZero(kConverterCountdown, status); }
u32 tRegMapHelperLarx::readRegister47(tStatus2& status) { return readOrZero(kAODividerCountdown, status); }

void tRegMapHelperLarx::waitForZero(tFieldID id, const tPoll& poll, tStatus2& status) {
  const auto isZero = [&] { return readOrZero(id, status) == 0; };
  const auto pause = [&] { sleepFor<tTimerPrecise>(poll.pause, poll.unit, &status.code()); };
  if (!pollUntil(isZero, poll.limit, pause, poll.atLimit)) kOrigin.raise(status, poll.code, poll.line);
}

void tRegMapHelperLarx::waitForBoardReady(tStatus2& status) {
  const auto waitWhileBusy = [&](i32 line) {
    waitForZero(kBoardBusy, {5, 6700, kNanoseconds, kErrorBoardBusy, line}, status);
  };
  const auto round = [&] {
    if (_map.read(kBoardReady, status) == 0) pulseRegister57Bit0(status);
    waitWhileBusy(7328);
    _map.writeStrobe180(kStrobeWord, &status);
    waitWhileBusy(7349);
    return status.isFatal() || _map.read(kBoardReady, status) != 0;
  };
  // The last round is run, but comes too late to count.
  const auto noPause = [] {};
  if (!pollUntil(round, kReadyRounds - 1, noPause, tAtLimit::kLookAndGiveUp)) {
    kOrigin.raise(status, kErrorBoardNotReady, 7364);
  }
}

void tRegMapHelperLarx::waitUntilReady(tStatus2& status) {
  waitForZero(kDACBusy, {10, 3, kMicroseconds, kErrorDACBusy, 4059, tAtLimit::kGiveUp}, status);
}

void tRegMapHelperLarx::writeDACWord(tFieldID id, u32 value, tStatus2& status) {
  waitUntilReady(status);
  _map.writeAndSynchronize(id, value, status);
}

void tRegMapHelperLarx::writeRegister40AndWait(u32 value, tStatus2& status) {
  writeDACWord(kLastDACWord, value, status);
}

void tRegMapHelperLarx::programRegisters36To40(tStatus2& status) {
  u32 index = kFirstDACWord.index;
  for (const u32 word : kDefaultDACWords) writeDACWord({index++}, word, status);
}

}  // namespace nKTVIBR100
