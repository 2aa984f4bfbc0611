/*
 * Implements 128-bit fixed-point arithmetic on two unsigned 64-bit halves, whose wrapping is well
 * defined. Addition and subtraction carry between the halves, and negation is a subtraction from
 * zero. Signed multiplication and division work on magnitudes and put the sign back afterwards.
 * Multiplication goes word by word through 32-bit pieces, while division and left shifts go bit by
 * bit through shiftIn.
 */
#include "core/tInt128.h"

#include <algorithm>
#include <array>

namespace nKTVIBR100 {
namespace {

constexpr i32 kWordBits = 32;
constexpr i32 kHalfBits = 64;
constexpr i32 kBits = 128;
constexpr std::size_t kWords = kBits / kWordBits;

// The high word is widened first, because shifting a 32-bit value by 32 is undefined.
constexpr u64 join(u32 high, u32 low) { return u64{high} << kWordBits | low; }
constexpr u32 highWord(u64 half) { return static_cast<u32>(half >> kWordBits); }
constexpr u32 lowWord(u64 half) { return static_cast<u32>(half); }

}  // namespace

void tInt128::assignWords(u32 word3, u32 word2, u32 word1, u32 word0) {
  _whole = join(word3, word2);
  _fraction = join(word1, word0);
}

std::array<u32, 4> tInt128::getWords() const {
  return {lowWord(_fraction), highWord(_fraction), lowWord(_whole), highWord(_whole)};
}

void tInt128::add(const tInt128& other) {
  const u64 fraction = _fraction + other._fraction;
  // An unsigned sum has wrapped exactly when it is smaller than one of its operands, and that is
  // the carry.
  _whole += other._whole + (fraction < _fraction ? 1 : 0);
  _fraction = fraction;
}

void tInt128::subtract(const tInt128& other) {
  // The borrow must be taken before the next line changes the fraction.
  _whole -= other._whole + (_fraction < other._fraction ? 1 : 0);
  _fraction -= other._fraction;
}

void tInt128::difference(tInt128& out, const tInt128& other) const {
  // Working on a copy lets out be this object or the other operand, which negate relies on.
  tInt128 result = *this;
  result.subtract(other);
  out = result;
}

void tInt128::negate() { tInt128().difference(*this, *this); }

bool tInt128::isLess(const tInt128& other) const {
  // Only the whole part is signed. -0.5 is stored as whole -1 with fraction 2^63, so for equal
  // whole parts the larger fraction is the larger number.
  return _whole != other._whole ? getWhole() < other.getWhole() : _fraction < other._fraction;
}

bool tInt128::isGreaterOrEqualUnsigned(const tInt128& other) const {
  return _whole != other._whole ? _whole > other._whole : _fraction >= other._fraction;
}

void tInt128::shift(i32 count, bool arithmetic) {
  // After 128 single-bit shifts no original bit is left, so the clamp changes no result and bounds
  // the loops.
  count = std::clamp(count, -kBits, kBits);
  for (; count < 0; ++count) shiftIn(false);
  const u64 fill = arithmetic && isNegative() ? 1 : 0;
  for (; count > 0; --count) {
    _fraction = _whole << (kHalfBits - 1) | _fraction >> 1;
    _whole = fill << (kHalfBits - 1) | _whole >> 1;
  }
}

void tInt128::multiply(const tInt128& other) {
  const bool signsDiffer = isNegative() != other.isNegative();
  tInt128 product = magnitude();
  product.multiplyUnsigned(other.magnitude());
  if (signsDiffer) product.negate();
  *this = product;
}

void tInt128::multiplyUnsigned(const tInt128& other) {
  const auto left = getWords();
  const auto right = other.getWords();
  std::array<u32, 2 * kWords> product{};
  for (std::size_t i = 0; i < kWords; ++i) {
    u32 carry = 0;
    for (std::size_t j = 0; j < kWords; ++j) {
      // Cannot overflow: (2^32 - 1)^2 plus two further words of at most 2^32 - 1 is exactly 2^64 -
      // 1.
      const u64 sum = u64{left[i]} * right[j] + product[i + j] + carry;
      product[i + j] = lowWord(sum);
      carry = highWord(sum);
    }
    product[i + kWords] = carry;
  }
  // The product has four words behind the point, of which two are dropped.
  assignWords(product[5], product[4], product[3], product[2]);
  // The top bit of the highest dropped word is half a unit of the last place. One such unit times
  // 0.5 sets just this bit and rounds up to one unit.
  if (product[1] >> (kWordBits - 1) != 0) increment();
}

// Dividend and divisor are passed by value, so the quotient may be the same object as either, as
// in divide. 1 / 3 gives the fraction 0x5555555555555555 and a remainder that reads 1, standing
// for 1 / 2^64.
void tInt128::divideWithRemainder(tInt128 dividend, tInt128 divisor, tInt128& quotient, tInt128* remainder) {
  divideUnsigned(dividend.magnitude(), divisor.magnitude(), quotient, remainder);
  if (dividend.isNegative() != divisor.isNegative()) quotient.negate();
  if (dividend.isNegative() && remainder != nullptr) remainder->negate();
}

// Long division, through the bits of the dividend and then through 64 zeros for the quotient's fraction.
void tInt128::divideUnsigned(tInt128 dividend, tInt128 divisor, tInt128& quotient, tInt128* remainder) {
  quotient = tInt128();
  tInt128 rest;
  const i32 steps = divisor == tInt128() ? 0 : kBits + kHalfBits;
  for (i32 step = 0; step < steps; ++step) {
    const bool carried = rest.shiftIn(dividend.shiftIn(false));
    // A bit carried out of the top means that the rest exceeds any 128-bit divisor, and the
    // subtraction then wraps to the right value.
    const bool fits = carried || rest.isGreaterOrEqualUnsigned(divisor);
    if (fits) rest.subtract(divisor);
    quotient.shiftIn(fits);
  }
  if (remainder != nullptr) *remainder = rest;
}

tInt128 tInt128::magnitude() const {
  tInt128 result = *this;
  if (isNegative()) result.negate();
  return result;
}

bool tInt128::shiftIn(bool bit) {
  // The sign bit is the top bit, so it is read before the shift discards it.
  const bool leaving = isNegative();
  _whole = _whole << 1 | _fraction >> (kHalfBits - 1);
  _fraction = _fraction << 1 | (bit ? 1 : 0);
  return leaving;
}

}  // namespace nKTVIBR100
