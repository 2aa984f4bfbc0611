#pragma once

#include <list>

#include "platform/os/iDeviceTree.h"
#include "sim/tLarxBoard.h"
#include "sim/tQenxBoard.h"
#include "tests/support/tModuleTest.h"

namespace nSim {

// Lets a model be the parameter of a test.
inline void PrintTo(const tModel& model, std::ostream* out) { *out << model.name; }

}  // namespace nSim

namespace nKTVIBR100 {

// Runs a test with simulated boards in the device tree. It fails if a board saw a violation that the test did not take
// from it, or if a bus, a mapping or an interrupt was not given back.
class tBoardTest : public tModuleTest {
 protected:
  ~tBoardTest() override;

  // A Larx board comes with its FPGA loaded; a power cycle clears it.
  nSim::tBoard& plugIn(const nSim::tModel& model, u64 seed = 1);
  nSim::tQenxBoard& plugInQenx(const nSim::tModel& model = nSim::kPXIQenA, u64 seed = 1);
  nSim::tLarxBoard& plugInLarx(const nSim::tModel& model = nSim::kPXILarA, u64 seed = 1);
  // Makes the checks early, for a test that goes through many boards.
  void unplug(const nSim::tBoard& board);

  u32 deviceNumberOf(const nSim::tBoard& board) const;
  u32 openHandlesOf(const nSim::tBoard& board) const;

 private:
  struct tPluggedBoard {
    explicit tPluggedBoard(std::unique_ptr<nSim::tBoard> made) : board(std::move(made)), slot(*board) {}

    std::unique_ptr<nSim::tBoard> board;
    tDeviceSlot slot;
  };

  std::list<tPluggedBoard>::const_iterator find(const nSim::tBoard& board) const;

  std::list<tPluggedBoard> _boards;
};

}  // namespace nKTVIBR100
