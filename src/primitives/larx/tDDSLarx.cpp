/*
 * Programs the synthesizer's tuning word on behalf of several holders and undoes a holder's share
 * when it lets go. A request comes in through onCommand, is unpacked by requestTuningWord and ends
 * in applyRequest, which lets the word be chosen only while no user is counted. The supervisor's
 * claim records what release must take back. The word asked for and the word on the board are kept
 * apart, so that a parked board can wait on the common word until refresh writes the other.
 */
#include "primitives/larx/tDDSLarx.h"

#include "core/controlCodes.h"
#include "core/tModuleStatic.h"

namespace nKTVIBR100 {
namespace {

constexpr u32 kParkWord = 0x14F8B589;  // 8.192 MHz

tRegistered<tDDSLarxPrimitiveSupervisor> registration;

}  // namespace

tDDSLarx::tDDSLarx(tRegMapHelperLarx& helper, tTimerEfficient& settleTimer, u32 initialWord, tStatus2& status)
    : _helper(helper),
      _settleTimer(settleTimer),
      _restoreWord(initialWord),
      _requestedWord(initialWord),
      _currentWord(initialWord) {
  _helper.writeDDSWord(initialWord, status);
}

auto tDDSLarx::applyRequest(u32 word, bool disable, const tDDSLarxPrimitiveSettings& requester, tClaim& claim,
                            tStatus2& status) -> tAnswer {
  if (status.isFatal()) return {};
  _wasLastAskedToDisable = disable;
  _helper.setRegister61Field((hasSettings() ? settings() : requester).register61Field.get(), status);

  // The count includes the requester itself: once a holder is counted, a second request of its own
  // chooses nothing either and is just told the current word. A disabling request goes through
  // whatever the count, and does not add to it.
  const bool choosesWord = !disable && _userCount == 0;
  if (disable) writeWord(0, /*isDisabling=*/true, status);
  if (choosesWord) setTuningWord(word, status);
  if (status.isFatal()) return {};

  claim.hasChosenWord |= choosesWord;
  // The exchange counts a claim once however often it asks, so the single decrement in release
  // balances it.
  if (!disable && !std::exchange(claim.isUser, true)) ++_userCount;
  return {.isApplied = choosesWord, .isParked = _isParked, .word = _currentWord};
}

void tDDSLarx::release(tClaim& claim, tStatus2& status) {
  if (status.isFatal()) return;
  if (claim.hasChosenWord) _isParked = false;
  if (claim.isUser && _userCount > 0) --_userCount;
  if (_isDisabled) writeWord(_restoreWord, /*isDisabling=*/false, status);
  claim = {};
}

void tDDSLarx::refresh(tStatus2& status) {
  if (_currentWord != _requestedWord) writeWord(_requestedWord, /*isDisabling=*/false, status);
}

void tDDSLarx::setTuningWord(u32 word, tStatus2& status) {
  if (status.isFatal()) return;
  _settleTimer.waitUntilExpired(nullptr);
  _requestedWord = word;
  // While parked, the board gets kParkWord and _requestedWord keeps the word asked for, for a
  // later refresh to write. Unparked, a word that is already on the board is not written again.
  if (_isParked || word != _currentWord) writeWord(_isParked ? kParkWord : word, /*isDisabling=*/false, status);
}

void tDDSLarx::writeWord(u32 word, bool isDisabling, tStatus2& status) {
  if (status.isFatal()) return;
  _helper.writeDDSWord(word, status);
  // A write that failed may still have reached the board. Counting it as made means that a disabling one is undone on
  // release all the same.
  _currentWord = word;
  _isDisabled = isDisabling;
}

void tDDSLarxPrimitiveSupervisor::cleanup(tStatus2& status) {
  if (_isCommitted && status.isNotFatal()) uncommit(status);
}

void tDDSLarxPrimitiveSupervisor::uncommit(tStatus2& status) {
  hardware().release(_claim, status);
  _isCommitted = false;
}

void tDDSLarxPrimitiveSupervisor::giveBack() {
  tStatus2 dropped;
  // A status of its own lets the request be taken back even when the task has already failed;
  // cleanup skips that case and leaves _isCommitted set.
  if (_isCommitted) uncommit(dropped);
}

void tDDSLarxPrimitiveSupervisor::onCommand(u32 code, iControlParameterBlock* in, iControlParameterBlock* out,
                                            tStatus2& status) {
  if (code == kDDSLarxRequestTuningWord) return requestTuningWord(in, out, status);
  if (code == kControlUncommit && require(getHardware(), kErrorIllegalTransition, status)) uncommit(status);
}

void tDDSLarxPrimitiveSupervisor::requestTuningWord(iControlParameterBlock* in, iControlParameterBlock* out,
                                                    tStatus2& status) {
  if (getHardware() == nullptr || in == nullptr || out == nullptr) return _origin.raise(status, kErrorNullPointer);
  // A caller who cannot hear the answer would not know that it holds the synthesizer.
  if (out->getBytesLeftToWrite() < kAnswerSize) return _origin.raise(status, kErrorOverflow);
  const u32 word = in->readU32(status);
  const bool disable = in->readU8(status) != 0;
  const tDDSLarx::tAnswer answer = hardware().applyRequest(word, disable, settings(), _claim, status);
  // Even after a failure, which may have left the synthesizer disabled.
  _isCommitted = true;
  out->writeU8(answer.isApplied, status);
  out->writeU8(answer.isParked, status);
  out->writeU32(answer.word, status);
}

}  // namespace nKTVIBR100
