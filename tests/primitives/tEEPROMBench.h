/*
 * Gives tests a simulated board with a register map, a helper over that map and an EEPROM object,
 * or wraps one hardware object in a runtime that takes control codes. The benches are stacks: the
 * board is plugged in first, the map is opened on its device number, and the derived structs add a
 * helper that points to the map and an EEPROM that points to the helper. Declaration order is
 * therefore build order. tCommanded runs through resource pool, change list, link and reserve in
 * its constructor, so that its call operator can address primitive 0.
 */
#pragma once

#include "platform/framework/iRuntime.h"
#include "primitives/larx/tEEPROMLarx.h"
#include "primitives/larx/tFPGAUpdatorLarx.h"
#include "primitives/leafPools.h"
#include "primitives/qenx/tEEPROMQenx.h"
#include "primitives/qenx/tFPGAUpdatorQenx.h"
#include "regmap/tRegMapHelperLarx.h"
#include "regmap/tRegMapHelperQenA.h"
#include "tests/support/tBoardTest.h"

namespace nKTVIBR100 {

using tBytes = std::vector<u8>;

// Little-endian u32 fields.
inline tBytes words(std::initializer_list<u32> values) {
  tBytes bytes;
  for (const u32 value : values) {
    // The lowest byte goes first: 0x11223344 becomes 44 33 22 11.
    for (u32 shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<u8>(value >> shift));
  }
  return bytes;
}

inline tBytes operator+(tBytes front, const tBytes& back) {
  front.insert(front.end(), back.begin(), back.end());
  return front;
}

// One hardware object, reserved by its supervisor in a runtime of its own.
template <class Settings, class Hardware>
class tCommanded {
 public:
  tCommanded(Hardware& hardware, tStatus2& status) : _leaf(hardware), _status(status) {
    // The pool entry and the settings carry the same identifier, which ties the primitive to
    // _leaf.
    nKTWUL100::tResourcePool::instance(status)->addResource(_identifier, &_leaf, status);
    Settings settings;
    settings.setRuntimePrimitiveID(0, status);
    settings.resourceIdentifier = _identifier;
    const auto changes = nKTWUL100::tRuntimeSpecificationChangeListFactory::createChangeList(status);
    changes->addPrimitive(settings, Settings::kSupervisorClassName, nKTWUL100::kKernelEnvironment, status);
    runtime->applyChangeList(*changes, status);
    runtime->link(status);
    runtime->reserve(status);
  }
  ~tCommanded() {
    // A status of its own, so that an error left in _status by a test has no bearing on the
    // removal.
    tStatus2 own;
    nKTWUL100::tResourcePool::instance(own)->removeResource(_identifier, own);
  }

  // A block without bytes is left out. Answers the output block.
  tBytes operator()(u32 code, const tBytes& input = {}, std::size_t outputSize = 0) {
    nKTWUL100::tFixedSizeControlParameterBlock in(input.size(), _status), out(outputSize, _status);
    in.writeBytes(input, _status);
    runtime->getPrimitive(0, _status)
        ->control(code, input.empty() ? nullptr : &in, outputSize == 0 ? nullptr : &out, _status);
    return {out.getStorage().begin(), out.getStorage().end()};
  }

 private:
  const nKTWUL100::tGeneralIdentifier _identifier{{}, Settings::kClassName, 0};
  tPrimitiveLeafResourcePool<Hardware> _leaf;
  tStatus2& _status;

 public:
  // Declared after _status because the initializer uses it. Being last, it is also destroyed
  // before _leaf, which was registered by address.
  const std::unique_ptr<nKTWUL110::iRuntime> runtime = nKTWUL110::tRuntimeFactory::createRuntime({}, _status);
};

// A board with what a driver builds beneath the EEPROM and the FPGA updater.
template <class Board, class Map>
struct tEEPROMBench : tBoardTest {
  explicit tEEPROMBench(const nSim::tModel& model) : board(static_cast<Board&>(plugIn(model))) {}

  void store(u32 address, u32 value, u32 size = 4) {
    auto image = board.getEEPROM();
    image.put(address, value, size);
    // This has to follow the put, since the checksum must cover the new bytes.
    image.mendChecksum();
    board.setEEPROM(image);
  }
  u32 stored(u32 address, u32 size = 4) { return board.getEEPROM().get(address, size); }

  Board& board;
  Map map{deviceNumberOf(board), 0, &status};
  bool isValid = false;
};

struct tQenxBench : tEEPROMBench<nSim::tQenxBoard, tRegMapQenA> {
  explicit tQenxBench(const nSim::tModel& model = nSim::kPXIQenA) : tEEPROMBench(model) {}

  tRegMapHelperQenA helper{board.getModel().inputCount, &map, status};
  tEEPROMQenx eeprom{&helper, &isValid, status};
};

struct tLarxBench : tEEPROMBench<nSim::tLarxBoard, tRegMapLarx> {
  explicit tLarxBench(const nSim::tModel& model = nSim::kPXILarA) : tEEPROMBench(model) {}

  tRegMapHelperLarx helper{&map, board.getModel().inputCount, board.getModel().outputCount, status};
  tEEPROMLarx eeprom{&helper, &isValid, status};
};

}  // namespace nKTVIBR100
