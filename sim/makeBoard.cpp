/*
 * Picks the board class by family; a family other than kQenx gets a tLarxBoard.
 */
#include "sim/tLarxBoard.h"
#include "sim/tQenxBoard.h"

namespace nSim {

std::unique_ptr<tBoard> makeBoard(const tModel& model, u64 seed) {
  if (model.family == tFamily::kQenx) return std::make_unique<tQenxBoard>(model, seed);
  return std::make_unique<tLarxBoard>(model, seed);
}

}  // namespace nSim
