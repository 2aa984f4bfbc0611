/*
 * Walks a supervisor state tracker through states 0 to 6 by pointers to its transition methods and
 * compares its queries with the expected state. One table serves twice: it brings a new tracker
 * into a starting state and supplies the moves to try from there.
 */
#include <span>

#include "core/iSupervisorStateTracker.h"
#include "tests/support/tModuleTest.h"

namespace nKTVIBR100 {
namespace {

using tTracker = iSupervisorStateTracker;
constexpr tOrigin kTracker{"ziderav", "tSupervisorStateTracker"};

struct tTransition {
  int target;
  void (tTracker::*plain)(tStatus2&);
  void (tTracker::*forced)(tStatus2&);
  bool (tTracker::*query)() const;
};

#define TRANSITION(way, n) \
  { n, &tTracker::transition##way##To##n, &tTracker::forceTransition##way##To##n, &tTracker::canTransition##way##To##n }
constexpr tTransition kTransitions[] = {TRANSITION(Up, 1),   TRANSITION(Up, 2),   TRANSITION(Up, 3),
                                        TRANSITION(Up, 4),   TRANSITION(Up, 5),   TRANSITION(Up, 6),
                                        TRANSITION(Down, 5), TRANSITION(Down, 4), TRANSITION(Down, 3),
                                        TRANSITION(Down, 2), TRANSITION(Down, 1)};

class StateTracker : public tModuleTest {
 protected:
  // The table starts with the six upward steps in order, so its first N entries lead from 0 to N.
  // status must be clean, as a plain step does nothing after an error.
  std::unique_ptr<tTracker> trackerIn(int state) {
    auto tracker = tTracker::create(status);
    for (const tTransition& step : std::span(kTransitions).first(state)) (*tracker.*step.plain)(status);
    return tracker;
  }

  static int stateOf(const tTracker& t) {
    const int state =
        t.isAtLeast1() + t.isAtLeast2() + t.isAtLeast3() + t.isAtLeast4() + t.isAtLeast5() + t.isAtLeast6();
    // There is no isBelow1, so states 0 and 1 both give 5; in state 3, isBelow4 to isBelow6 hold
    // and give 3.
    EXPECT_EQ(t.isBelow2() + t.isBelow3() + t.isBelow4() + t.isBelow5() + t.isBelow6(), 6 - std::max(state, 1));
    return state;
  }
};

TEST_F(StateTracker, MovesOnlyToANeighbouringState) {
  for (int from = 0; from <= 6; ++from) {
    for (const tTransition& transition : kTransitions) {
      SCOPED_TRACE(testing::Message() << from << " to " << transition.target);
      // Distance alone decides: from 3, targets 2 and 4 are legal, 3 and 5 are not.
      const bool isLegal = std::abs(transition.target - from) == 1;
      for (const auto operation : {transition.plain, transition.forced}) {
        const auto tracker = trackerIn(from);
        EXPECT_EQ((*tracker.*transition.query)(), isLegal);
        (*tracker.*operation)(status);
        EXPECT_EQ(stateOf(*tracker), isLegal ? transition.target : from);
        EXPECT_TRUE(isLegal ? isClean(status) : takeCode(status, -223006, kTracker, 143));
      }
    }
  }
}

TEST_F(StateTracker, OnlyAForcedStepMovesAfterAnError) {
  const auto tracker = trackerIn(6);
  status.setCode(-1);
  tracker->transitionDownTo5(status);
  EXPECT_EQ(stateOf(*tracker), 6);
  tracker->forceTransitionDownTo5(status);
  EXPECT_EQ(stateOf(*tracker), 5);
  // From 5 to 1 is no single step, so even a forced move is refused, and the -1 already held is
  // not replaced by -223006.
  tracker->forceTransitionDownTo1(status);
  EXPECT_TRUE(takeCode(status, -1));
}

}  // namespace
}  // namespace nKTVIBR100
