#pragma once

#include <functional>

#include "tests/support/tBoardTest.h"

namespace nKTVIBR100 {

using nSim::tWrites;

// One board with its map, and its traffic recorded from the start.
template <class Map, class Board>
class tMapTest : public tBoardTest {
 protected:
  using tAction = std::function<void()>;

  // An action and the register writes that it must cause.
  struct tStep {
    tAction action;
    tWrites writes;
  };

  explicit tMapTest(const nSim::tModel& model) : board(static_cast<Board&>(plugIn(model))) { board.recordTraffic(); }

  tWrites takeWrites() { return nSim::registerWrites(board.takeTraffic()); }
  bool wasSilent() { return board.takeTraffic().empty(); }

  void expectSteps(std::initializer_list<tStep> steps) {
    board.takeTraffic();
    u32 number = 0;
    for (const tStep& step : steps) {
      step.action();
      EXPECT_TRUE(isClean(status)) << "step " << number;
      EXPECT_EQ(takeWrites(), step.writes) << "step " << number;
      ++number;
    }
  }

  Board& board;
  Map map{deviceNumberOf(board), 0, &status};
};

}  // namespace nKTVIBR100
