/*
 * Checks the constant descriptions of the supported boards: names, channel counts, rates, voltage
 * ranges and calibration limits. A description is found by device identifier, and the tests follow
 * its pointers to the parts for input, output, timing and calibration, where a null pointer means
 * that the board lacks the part. No board is plugged in. Lookups that take a status are also tried
 * with an error already in it, to fix what they answer then.
 */
#include <cmath>

#include "caps/tCaps.h"
#include "tests/support/tModuleTest.h"

namespace nKTVIBCAPS100 {
namespace {

using nKTVIBR100::takeCode;

constexpr u32 kQenA = 0x5A31;
constexpr u32 kLarA = 0x5A33;

// Only for identifiers in the list: findCaps returns null for others, and the result is
// dereferenced unchecked.
const tCaps& capsOf(u32 deviceIdentifier) {
  tStatus2 status;
  return *findCaps(deviceIdentifier, status);
}

TEST(Caps, EachModelIsFoundByItsDeviceIdentifier) {
  // The class names are put together from these parts, so PXI-LarA expects
  // nKTVIBR100::tPXILarxRoutableRegistrarAdaptor. An empty bitstream stands for a null file name.
  const struct {
    u32 id;
    std::string name, adaptor, family, bitstream;
    u32 inputs, outputs, settleTime;
  } kModels[] = {
      {0x5A31, "PXI-QenA", "PXIQenA", "Qenx", "", 8, 0, 176000},
      {0x5A32, "PCI-QenA", "PCIQenA", "Qenx", "", 8, 0, 176000},
      {0x5A33, "PXI-LarA", "PXILarx", "Larx", "ktlara/lara0001.cfg", 2, 2, 171073},
      {0x5A34, "PXI-LarB", "PXILarx", "Larx", "ktlarb/larb0001.cfg", 4, 0, 171073},
      {0x5A35, "PCI-QenB", "PCIQenA", "Qenx", "", 4, 0, 176000},
  };
  for (const auto& model : kModels) {
    SCOPED_TRACE(model.name);
    const tCaps& caps = capsOf(model.id);
    EXPECT_EQ(caps.productName, model.name);
    EXPECT_EQ(caps.registrarAdaptorClassName, "nKTVIBR100::t" + model.adaptor + "RoutableRegistrarAdaptor");
    EXPECT_EQ(caps.calibrationCaps->calibratorClassName, "nKTVIBR100::t" + model.family + "Calibrator");
    EXPECT_STREQ(caps.fpgaFileName, model.bitstream.empty() ? nullptr : model.bitstream.c_str());
    EXPECT_EQ(caps.aiCaps->aiChannelCount, model.inputs);
    EXPECT_EQ(caps.aoCaps != nullptr ? caps.aoCaps->aoChannelCount : 0, model.outputs);
    EXPECT_EQ(caps.timingCaps->aoTiming != nullptr, model.outputs != 0);
    EXPECT_EQ(caps.calibrationCaps->aoCalibration != nullptr, model.outputs != 0);
    EXPECT_EQ(caps.calibrationCaps->timebaseCalibration != nullptr, model.family == "Larx");
    // A tuning word has 32 bits, so one hertz is 2^32 over the clock: 40.96 steps at 104.8576 MHz.
    EXPECT_EQ(caps.timingCaps->ddsTuningWordsPerHz, 0x1p32 / (model.family == "Larx" ? 100e6 : 104.8576e6));
    EXPECT_EQ(computeSettleTimeMicroseconds(*caps.aiCaps->converter, caps.timingCaps->aiTiming->kernelMaxRate),
              model.settleTime);
  }
}

TEST(Caps, AnUnknownProductOrAnEarlierErrorFindsNothing) {
  tStatus2 status;
  EXPECT_EQ(findCaps(0x5A36, status), nullptr);
  // The identifier is a known one, but the error from the line above is still in the status.
  EXPECT_EQ(findCaps(kQenA, status), nullptr);
  EXPECT_TRUE(takeCode(status, -223028, {"ktvibcapsp", "tCapsList"}, 84));
}

TEST(Caps, EachOversamplingRatioHasItsRates) {
  // Ratio times highest rate is 13107200 in each row without a held error, as in 256 * 51200. With
  // one, the ratio is ignored and the fastest range comes back.
  const struct {
    u32 id, ratio;
    i32 held;
    tRange rates;
  } kCases[] = {
      {kLarA, 256, 0, {1000, 51200}},     {kLarA, 128, 0, {51200, 102400}}, {kLarA, 64, 0, {102400, 204800}},
      {kLarA, 256, -7, {102400, 204800}}, {kQenA, 256, 0, {1000, 51200}},   {kQenA, 128, 0, {51200, 102400}},
  };
  for (const auto& [id, ratio, held, rates] : kCases) {
    tStatus2 status(held);
    EXPECT_EQ(capsOf(id).timingCaps->aiTiming->getAITimingRange(capsOf(id).aiCaps->converter, ratio, status), rates);
    EXPECT_TRUE(takeCode(status, held));
  }

  tStatus2 status;
  capsOf(kLarA).timingCaps->aiTiming->getAITimingRange(nullptr, 256, status);
  EXPECT_TRUE(takeCode(status, -223001, {"ktvibcapsp", "tAITimingCaps"}, 40));
}

TEST(Caps, EachInterpolationFactorCoversAnOctave) {
  const auto ratesFor = [](u32 factor, i32 held = 0) {
    tStatus2 status(held);
    return tAITimingCaps::getSampleRateRangeForOversampling(factor, status);
  };
  for (u32 factor = 1; factor <= 128; factor *= 2) {
    // Factor 4 gives 25600 to 51200. At 128 the lower end would be 800 and is raised to 1000, so
    // that range is less than an octave.
    EXPECT_EQ(ratesFor(factor), (tRange{std::max(102400.0 / factor, 1000.0), 204800.0 / factor})) << factor;
  }
  // A factor that is no power of two, like an earlier error, gets the range of factor 1.
  EXPECT_EQ(ratesFor(3), ratesFor(1));
  EXPECT_EQ(ratesFor(2, -7), ratesFor(1));
}

TEST(Caps, VoltageRangesStepByTenAndTwentyDecibels) {
  for (u32 index = 0; index < kInputRanges.size(); ++index) {
    // Index 0 is 0.01 V and index 4 is 1 V, as two steps of ten decibels make a factor of ten.
    EXPECT_DOUBLE_EQ(kInputRanges[index].maximum, std::pow(10, index / 2.0 - 2));
    EXPECT_EQ(kInputRanges[index].minimum, -kInputRanges[index].maximum);
  }
  for (u32 index = 0; index < 3; ++index) {
    EXPECT_EQ(getOutputRange(index), (tRange{-10 / std::pow(10, index), 10 / std::pow(10, index)}));
  }
  // NaN is unequal even to itself, so an index past the last range can't be tested by comparing
  // ranges.
  EXPECT_TRUE(std::isnan(getOutputRange(3).minimum) && std::isnan(getOutputRange(3).maximum));
}

TEST(Caps, LimitsAreFoundByRangeAndAreZeroForARangeThatTheBoardLacks) {
  const tAICalibrationCaps& qenx = *capsOf(kQenA).calibrationCaps->aiCalibration;
  // The limits are floats, so the literals need their F: 0.0108 as a double would not compare
  // equal.
  EXPECT_EQ(findLimit(qenx.limitTable1, 6).gainLimit, 55.5F);
  EXPECT_EQ(findLimit(qenx.limitTable2, 6).offsetLimit, 1.2F);
  EXPECT_EQ(findLimit(qenx.limitTable1, 0).offsetLimit, 0);
  EXPECT_EQ(findLimit(capsOf(kLarA).calibrationCaps->aiCalibration->limitTable2, 8).offsetLimit, 0.0108F);
}

}  // namespace
}  // namespace nKTVIBCAPS100
