#pragma once

#include <span>

#include "calibration/tMeasurementRuntime.h"
#include "settings/tAIControllerPrimitiveSettings.h"
#include "settings/tAIEventGeneratorPrimitiveSettings.h"

namespace nKTVIBR100 {

// The calibration's acquisition from one input at a time: prepare, then any number of configure and read, then
// unprepare. Each family adds its converter's primitives and its own configure, which touches no hardware and refuses
// a channel that the board lacks and a rate that is not positive and finite with kErrorBadParameter.
class tAIRuntimeManager : public tMeasurementRuntime {
 public:
  // Commits the chain, lets the input settle for 1.125 s, takes the configured number of samples and leaves the chain
  // idle, also after a failure. It needs a configure since the prepare, with a count above 0.
  void read(std::span<i32> samples, tStatus2& status);

 protected:
  // An external calibration may measure on a board whose stored constants are invalid.
  tAIRuntimeManager(const char* file, std::string hostName, const tGUID& device, const nKTVIBCAPS100::tCaps* caps,
                    bool externalCalibration, tStatus2& status);

  // For constructors, after the family's own primitives are enlisted: those to commit after the converter, in order.
  void completeChain(const tPrimitive& converter, tPrimitives others);

  virtual void specifyConverterChain() = 0;
  // Works out the family's timing and notes the primitives that change, the event generator among them.
  virtual void changeRate(f64 sampleRate, tStatus2& status) = 0;

  // The first and the last step of a configure.
  bool accepts(u32 channel, f64 sampleRate, tStatus2& status) const;
  void configureTiming(f64 sampleRate, u32 sampleCount, tStatus2& status);

  // One entry for each input.
  tChannelList listOf(u32 value) const { return tChannelList(_channelCount, value); }
  // In microseconds.
  u32 getFilterDelay(f64 sampleRate) const;
  void changeCompletionDelay(f64 sampleRate, tStatus2& status);

  tAIEventGeneratorPrimitiveSettings _eventGenerator;
  tAIControllerPrimitiveSettings _controller;

 private:
  void buildRuntimeSpecification(tStatus2& status) final;
  void changeCount(u32 sampleCount, tStatus2& status);
  void forgetTiming();
  void start(tStatus2& status);
  void stop(tStatus2& status);

  const u32 _channelCount;
  const bool _externalCalibration;
  nKTFEN100::tBufferInputStreamUserModeSettings _userStream;
  nKTFEN100::tBufferInputStreamKernelModeSettings _kernelStream;
  const tPrimitive* _converter = nullptr;
  tPrimitives _afterConverter;
  // As last configured; 0 when the runtime may hold anything else.
  f64 _sampleRate = 0;
  u32 _sampleCount = 0;
};

}  // namespace nKTVIBR100
