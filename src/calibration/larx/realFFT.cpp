#include <cmath>
#include <numbers>

#include "calibration/larx/tCalibrationLibLarx.h"

// The split-radix algorithm for real input of Sorensen, Jones, Heideman and Burrus (1987), by decimation in time.
//
// After the bit reversal, a block of length n holds the even samples in its first half, and the samples 4j + 1 and
// 4j + 3 in its last two quarters. With E, U and V their transforms, and w = exp(-2 pi i / n):
//   X[k]       = E[k]       +   (w^k U[k] + w^3k V[k])
//   X[k + n/4] = E[k + n/4] - i (w^k U[k] - w^3k V[k])
// Every transform keeps the real part of bin k at k, and the imaginary part at its length less k.

namespace nKTVIBR100 {
namespace {

using std::size_t;

void reverseBits(f64* x, size_t n) {
  for (size_t i = 1, reversed = 0; i < n; ++i) {
    size_t bit = n / 2;
    for (; (reversed & bit) != 0; bit /= 2) reversed ^= bit;
    reversed |= bit;
    if (i < reversed) std::swap(x[i], x[reversed]);
  }
}

// Splitting into a half and two quarters does not leave every block of a length to be transformed on its own. Those
// that are come in evenly spaced runs, each four times as sparse as the one before.
template <class Butterfly>
void forEachBlock(f64* x, size_t n, size_t length, Butterfly butterfly) {
  for (size_t first = 0, stride = 2 * length; first < n; first = 2 * stride - length, stride *= 4) {
    for (size_t start = first; start < n; start += stride) butterfly(x + start);
  }
}

void combinePair(f64* pair) {
  const f64 difference = pair[0] - pair[1];
  pair[0] += pair[1];
  pair[1] = difference;
}

void combineFirstBin(f64* block, size_t quarter) {
  f64* u = block + 2 * quarter;
  f64* v = u + quarter;
  const f64 sum = *u + *v;
  *v -= *u;
  *u = block[0] - sum;
  block[0] += sum;
}

// The bin n/8, where U and V are real and w^k is (1 - i) / sqrt 2.
void combineMiddleBin(f64* block, size_t quarter) {
  constexpr f64 kRootHalf = std::numbers::sqrt2 / 2;
  f64* eRe = block + quarter / 2;
  f64* eIm = eRe + quarter;
  f64* u = eIm + quarter;
  f64* v = u + quarter;
  const f64 sum = (*u + *v) * kRootHalf;
  const f64 difference = (*u - *v) * kRootHalf;
  *v = *eIm - sum;
  *u = -*eIm - sum;
  *eIm = *eRe - difference;
  *eRe += difference;
}

struct tTwiddle {
  explicit tTwiddle(f64 angle) : cosine(std::cos(angle)), sine(std::sin(angle)) {}

  f64 cosine;
  f64 sine;
};

// The bins k, n/4 - k, n/4 + k and n/2 - k, which take the places of the eight numbers that they are made from.
void combineBins(f64* block, size_t quarter, size_t k, const tTwiddle& w, const tTwiddle& w3) {
  f64* up = block + k;
  f64* down = block + quarter - k;
  const size_t second = quarter, third = 2 * quarter, fourth = 3 * quarter;

  const f64 uRe = up[third] * w.cosine + down[third] * w.sine;
  const f64 uIm = down[third] * w.cosine - up[third] * w.sine;
  const f64 vRe = up[fourth] * w3.cosine + down[fourth] * w3.sine;
  const f64 vIm = down[fourth] * w3.cosine - up[fourth] * w3.sine;
  const f64 sumRe = uRe + vRe, sumIm = uIm + vIm;
  const f64 differenceRe = uRe - vRe, differenceIm = uIm - vIm;

  down[fourth] = sumIm + down[second];
  up[third] = sumIm - down[second];
  down[second] = up[0] - sumRe;
  up[0] += sumRe;

  up[fourth] = up[second] - differenceRe;
  down[third] = -up[second] - differenceRe;
  up[second] = down[0] + differenceIm;
  down[0] -= differenceIm;
}

}  // namespace

void tCalibrationLibLarx::realFFT(std::span<f64> values) {
  f64* x = values.data();
  const size_t n = values.size();
  if (n < 2) return;

  reverseBits(x, n);
  forEachBlock(x, n, 2, combinePair);

  for (size_t length = 4; length <= n; length *= 2) {
    const size_t quarter = length / 4;
    forEachBlock(x, n, length, [&](f64* block) {
      combineFirstBin(block, quarter);
      if (quarter > 1) combineMiddleBin(block, quarter);
    });
    for (size_t k = 1; k < quarter / 2; ++k) {
      const f64 angle = 2 * std::numbers::pi * static_cast<f64>(k) / static_cast<f64>(length);
      const tTwiddle w(angle), w3(3 * angle);
      forEachBlock(x, n, length, [&](f64* block) { combineBins(block, quarter, k, w, w3); });
    }
  }
}

}  // namespace nKTVIBR100
