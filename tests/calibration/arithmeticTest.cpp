/*
 * Checks the arithmetic under the calibrations against values worked out another way: the spectrum
 * against a slow transform and tones of known frequency, the limit checks and rounding at their
 * edges, the work array under a failing heap, and the trim search on a simulated oscillator. The
 * spectrum tests take their samples from noise and tone. The trim tests go through search, which
 * hands findTrim two callbacks that share the list of trims.
 */
#include <gmock/gmock.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>

#include "calibration/calibrationArithmetic.h"
#include "calibration/larx/tCalibrationLibLarx.h"
#include "calibration/larx/trimSearch.h"
#include "calibration/tWorkArray.h"

namespace nKTVIBR100 {
namespace {

using testing::Each;
using testing::ElementsAre;
using testing::Le;

constexpr f64 kTwoPi = 2 * std::numbers::pi;

std::vector<f64> noise(std::size_t count) {
  std::mt19937 generator(count);
  std::vector<f64> values(count);
  for (f64& value : values) value = std::uniform_real_distribution<f64>(-1, 1)(generator);
  return values;
}

std::complex<f64> directDFT(const std::vector<f64>& x, std::size_t bin) {
  std::complex<f64> sum;
  // Reducing j * bin to less than one turn keeps the angle small and its rounding error with it:
  // for 8 samples, j = 5 and bin 3 give 15 % 8 = 7 eighths of a turn.
  for (std::size_t j = 0; j < x.size(); ++j) sum += x[j] * std::polar(1.0, -kTwoPi * (j * bin % x.size()) / x.size());
  return sum;
}

TEST(tSpectrum, TheFFTAndThePowerAgreeWithADirectDFT) {
  for (const std::size_t n : {1, 2, 4, 8, 16, 32, 64, 512, 131072}) {
    const std::vector<f64> x = noise(n);
    std::vector<f64> transform = x, power = x;
    tStatus2 status;
    tCalibrationLibLarx::realFFT(transform);
    tCalibrationLibLarx::computePowerSpectrum(power, status);
    EXPECT_EQ(status.getCode(), 0);

    // Sizes up to 512 are checked in each bin; 131072 advances by 131072 / 24 + 1 = 5462, which
    // leaves twelve of the slow sums.
    for (std::size_t k = 0; k <= n / 2; k += n / 24 * (n > 512) + 1) {
      SCOPED_TRACE(testing::Message() << "bin " << k << " of " << n);
      const std::complex<f64> bin = directDFT(x, k);
      EXPECT_NEAR(transform[k], bin.real(), 1e-9);
      // Real parts lie at k and imaginary parts at n - k. Bins 0 and n / 2 have no imaginary part,
      // and for bin 0 the index n would lie past the end.
      EXPECT_NEAR(k == 0 || k == n / 2 ? 0 : transform[n - k], bin.imag(), 1e-9);
      EXPECT_NEAR(power[k], std::norm(bin) / n / n, 1e-13);
      EXPECT_EQ(power[(n - k) % n], power[k]);
    }
  }
}

std::vector<i32> tone(std::size_t count, f64 bins, f64 amplitude = 1e8, f64 offset = 0) {
  std::vector<i32> samples(count);
  for (std::size_t j = 0; j < count; ++j) samples[j] = offset + amplitude * std::sin(kTwoPi * bins * j / count + 1);
  return samples;
}

TEST(tSpectrum, ATonesFrequencyIsFoundBetweenTheBinsEvenUnderALargerOffset) {
  std::vector<f64> work(131072);
  for (const f64 bins : {640.0, 640.0064, 639.7, 640.5, 643.2}) {
    tStatus2 status;
    // A twentieth of a ppm.
    EXPECT_NEAR(tCalibrationLibLarx::estimatePeak(tone(work.size(), bins, 1e8, 5e8), work, status), bins, 3.2e-5);
    EXPECT_EQ(status.getCode(), 0);
  }
}

TEST(tSpectrum, WhatCannotGiveAFrequencyIsRefused) {
  const struct {
    const char* what;
    std::vector<i32> samples;
    std::size_t room;
    i32 code;
  } cases[] = {
      {"silence", tone(256, 40, 0), 256, -200723},
      {"no bins between the guards", tone(32, 8), 32, -200723},
      {"one sample", {1000}, 1, -200723},
      {"not a power of two", tone(200, 40), 256, -223000},
      {"no samples", {}, 256, -223000},
      {"too little room", tone(256, 40), 255, -223000},
  };
  for (const auto& test : cases) {
    std::vector<f64> work(test.room);
    tStatus2 status;
    EXPECT_EQ(tCalibrationLibLarx::estimatePeak(test.samples, work, status), 0) << test.what;
    EXPECT_EQ(status.getCode(), test.code) << test.what;
  }
}

TEST(tLimits, TheyAreExclusiveAndNothingWrapsIntoThem) {
  constexpr nKTVIBCAPS100::tCalibrationLimit kLimit{6, 1.5F, 55.5F};
  // Ten times this is 2^32 + 4, which 32 bits would cut to 4, a small offset.
  constexpr i32 kWrapsWhenTimesTen = 429496730;
  // Ten times 1258291 is just below 1.5 * 2^23 = 12582912, and ten times 1258292 is just above it.
  for (const i32 word : {0, 1258291, -1258291}) EXPECT_TRUE(isOffsetWordWithin(kLimit, word)) << word;
  for (const i32 word : {1258292, -1258292, kWrapsWhenTimesTen, INT32_MIN}) {
    EXPECT_FALSE(isOffsetWordWithin(kLimit, word)) << word;
  }
  EXPECT_FALSE(isOffsetWordWithin({}, 0));

  for (const f64 word : {3732931.0, 13044284.9}) EXPECT_TRUE(isGainWordWithin(kLimit, word, 0x800000)) << word;
  // In 32 bits 2^32 + 2^23 would wrap to 2^23, the very centre of the range.
  for (const f64 word : {3732930.9, 13044285.0, -0x1p23, 0x1p32 + 0x1p23, HUGE_VAL, std::nan("")}) {
    EXPECT_FALSE(isGainWordWithin(kLimit, word, 0x800000)) << word;
  }
}

TEST(tLimits, HalvesRoundAwayFromZero) {
  EXPECT_THAT((std::array{roundTo<i32>(2.5), roundTo<i32>(-2.5), roundTo<i32>(-2.4)}), ElementsAre(3, -3, -2));
  // A negative value reaches u32 modulo 2^32; converting the negative double directly would be
  // undefined.
  EXPECT_EQ(roundTo<u32>(-1.0), 0xFFFFFFFF);
}

TEST(tWorkArrayTest, OnlyGrowingAllocatesAndARefusalEmptiesIt) {
  tStatus2 status;
  tWorkArray<i32> array(100, status);
  // The next heap request fails. The shrink to 60 must leave that failure unused, so that the
  // growth to 200 meets it.
  tHeapMonitor::failRequest(1);
  array.resize(60, status);
  EXPECT_EQ(array.span().size(), 60);
  array.resize(200, status);
  EXPECT_EQ(status.getCode(), -50352);
  EXPECT_TRUE(array.span().empty());
}

// Searches on an oscillator that is given as the error of the tone's reading, in ppm, at each trim.
class tTrimSearch : public testing::Test {
 protected:
  u32 search(const std::function<f64(f64 trim)>& ppmAt) {
    status.clear();
    trims.clear();
    const auto& record = *nKTVIBCAPS100::findCaps(0x5A33, status)->calibrationCaps->timebaseCalibration;
    const auto setTrim = [&](u32 trim) { trims.push_back(trim); };
    // The reading is 1000 shifted by the ppm at the trim set last, so findTrim has to set a trim
    // before it reads.
    return findTrim(record, 1000, {setTrim, [&] { return 1000 * (1 + 1e-6 * ppmAt(trims.back())); }}, status);
  }

  tStatus2 status;
  std::vector<u32> trims;
};

TEST_F(tTrimSearch, ProbesBothEndsThenTheEstimateAndItsNeighbours) {
  EXPECT_EQ(search([](f64 trim) { return 0.3 * (400.8 - trim); }), 401);
  // The errors at 1003 and 20 are -180.66 and 114.24 ppm, and the line through them crosses zero
  // at 400.8. Trims 400, 401 and 399 then read 0.24, -0.06 and 0.54 ppm, so 401 is set again as
  // the best.
  EXPECT_THAT(trims, ElementsAre(1003, 20, 400, 401, 399, 401));
  EXPECT_EQ(search([](f64 trim) { return 0.3 * (400.2 - trim); }), 400);
  EXPECT_EQ(status.getCode(), 0);
}

TEST_F(tTrimSearch, ConvergesOnACurve) {
  // The line through the readings at 1003 and 20, about -400.9 and 132.2 ppm, crosses zero near
  // 264, so one estimate is not enough.
  EXPECT_NEAR(search([](f64 trim) { return 0.5 * (300 - trim) - 1e-4 * (300 - trim) * (300 - trim); }), 300, 1);
  EXPECT_EQ(status.getCode(), 0);
}

TEST_F(tTrimSearch, StaysInsideTheRangeWhenItEndsAtEitherEnd) {
  // The first estimate is 500, and its reading points at the end.
  for (const f64 end : {0, 1023}) {
    const auto ppmAt = [&](f64 trim) { return trim == end ? 0 : 0.3 * ((trim == 500 ? end : 500.5) - trim); };
    EXPECT_EQ(search(ppmAt), end);
    EXPECT_THAT(trims, Each(Le(1023)));
    EXPECT_EQ(status.getCode(), 0);
  }
}

TEST_F(tTrimSearch, EachWayToFailHasItsCode) {
  // The target of 1010 is out of reach because the error at the upper probe, 1003, is still 2.1
  // ppm. The dead trim reads perfectly and is refused all the same, since no trim changes its
  // reading.
  const struct {
    const char* what;
    f64 (*ppmAt)(f64 trim);
    i32 code;
    std::vector<u32> usageTypes;
  } cases[] = {
      {"outside the window", [](f64) { return 5100.0; }, -200508, {}},
      {"not a number", [](f64) { return std::nan(""); }, -200508, {}},
      {"out of reach", [](f64 trim) { return 0.3 * (1010 - trim); }, -200508, {}},
      {"the wrong way round", [](f64 trim) { return 0.3 * (trim - 500); }, -200508, {}},
      {"a dead trim", [](f64) { return 0.0; }, -200721, {64}},
      {"too coarse", [](f64 trim) { return 1.01 * (500 - trim); }, -200721, {64}},
      {"a step across the target", [](f64 trim) { return 0.3 * (500 - trim) + (trim < 500 ? 5 : -5); }, -200722, {21}},
  };
  for (const auto& test : cases) {
    search(test.ppmAt);
    // A wrong code must stop the test here, as a status without an error may have no description
    // to read below.
    ASSERT_EQ(status.getCode(), test.code) << test.what;
    std::vector<u32> usageTypes;
    for (const auto& item : status.getDescription()->items) usageTypes.push_back(item.usageType);
    EXPECT_EQ(usageTypes, test.usageTypes) << test.what;
  }
}

}  // namespace
}  // namespace nKTVIBR100
