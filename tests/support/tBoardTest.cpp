/*
 * Plugs simulated boards into device slots and checks each one as it is taken out. Boards sit in a
 * list, so a reference from plugIn stays valid until that board is unplugged, whatever happens to
 * the others.
 */
#include "tests/support/tBoardTest.h"

#include <algorithm>

namespace nKTVIBR100 {

// Newest first; each unplug erases its entry, which ends the loop.
tBoardTest::~tBoardTest() {
  while (!_boards.empty()) unplug(*_boards.back().board);
}

nSim::tBoard& tBoardTest::plugIn(const nSim::tModel& model, u64 seed) {
  nSim::tBoard& board = *_boards.emplace_back(nSim::makeBoard(model, seed)).board;
  if (model.family == nSim::tFamily::kLarx) static_cast<nSim::tLarxBoard&>(board).loadFPGA();
  return board;
}

nSim::tQenxBoard& tBoardTest::plugInQenx(const nSim::tModel& model, u64 seed) {
  EXPECT_EQ(model.family, nSim::tFamily::kQenx);
  return static_cast<nSim::tQenxBoard&>(plugIn(model, seed));
}

nSim::tLarxBoard& tBoardTest::plugInLarx(const nSim::tModel& model, u64 seed) {
  EXPECT_EQ(model.family, nSim::tFamily::kLarx);
  return static_cast<nSim::tLarxBoard&>(plugIn(model, seed));
}

void tBoardTest::unplug(const nSim::tBoard& board) {
  const auto plugged = find(board);
  const std::string_view name = board.getModel().name;
  for (const std::string& violation : plugged->board->takeViolations()) ADD_FAILURE() << name << ": " << violation;
  EXPECT_EQ(plugged->slot.getOpenHandleCount(), 0U) << name << " still has open handles";
  // Destroys the slot before the board it was built on, as members go in reverse order. The
  // caller's reference dangles from here.
  _boards.erase(plugged);
}

u32 tBoardTest::deviceNumberOf(const nSim::tBoard& board) const { return find(board)->slot.getDeviceNumber(); }

u32 tBoardTest::openHandlesOf(const nSim::tBoard& board) const { return find(board)->slot.getOpenHandleCount(); }

// Compares addresses, not models. Callers use the result unchecked, so the board must still be
// plugged in.
std::list<tBoardTest::tPluggedBoard>::const_iterator tBoardTest::find(const nSim::tBoard& board) const {
  return std::find_if(_boards.begin(), _boards.end(),
                      [&](const tPluggedBoard& plugged) { return plugged.board.get() == &board; });
}

}  // namespace nKTVIBR100
