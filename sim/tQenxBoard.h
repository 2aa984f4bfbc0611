#pragma once

#include "sim/tBoard.h"

namespace nSim {

// After power-up its sample clock runs at 51200 scans a second, with no channel enabled and gain words of 0.
class tQenxBoard final : public tBoard {
 public:
  static constexpr tStuckBits kWrongSignature{19, 0xFFFF, 0x1234};

  explicit tQenxBoard(const tModel& model = kPXIQenA, u64 seed = 1);

  // The last four bytes that were shifted into the synthesizer.
  u32 getTuningWord();

 private:
  bool decode(tAccess& access) override;
  u32 readRegister(u32 index) const override;
  void onRegisterWritten(u32 index, u32 previous) override;
  void resetLogic() override;

  f64 scanRate() const override;
  u32 enabledInputs() const override;
  tInputPath getInputPath(u32 channel) const override;
  void latchOverload(u32 channel, u32 flag) override;

  void writeFactoryImage();

  u32 _window = 0;
  u32 _tuningWord = 0;
};

}  // namespace nSim
