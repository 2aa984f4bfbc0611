#pragma once

#include <array>

#include "core/common.h"

namespace nKTVIBR100 {

// A signed fixed-point number in two's complement, with 64 bits on either side of the point. What overflows wraps.
// Built from 64-bit halves, because the compilers of real-time targets have no wider integer.
class ZIDERAV_API tInt128 {
 public:
  constexpr tInt128() = default;
  // The value is whole + fraction / 2^64, also when it is negative.
  constexpr explicit tInt128(i64 whole, u64 fraction = 0) : _fraction(fraction), _whole(static_cast<u64>(whole)) {}

  i64 getWhole() const { return static_cast<i64>(_whole); }
  u64 getFraction() const { return _fraction; }
  // Least significant first.
  std::array<u32, 4> getWords() const;

  void assign(const tInt128& other) { *this = other; }
  void assignWords(u32 word3, u32 word2, u32 word1, u32 word0);
  void assignI32(i32 whole) { *this = tInt128(whole); }
  void assignU32(u32 whole) { *this = tInt128(whole); }
  void assignI64(u32 low, i32 high) { assignWords(static_cast<u32>(high), low, 0, 0); }

  void add(const tInt128& other);
  void subtract(const tInt128& other);
  void difference(tInt128& out, const tInt128& other) const;
  // By one unit of the last place.
  void increment() { add(tInt128(0, 1)); }
  void negate();

  bool isNegative() const { return getWhole() < 0; }
  bool isIntegerPartOdd() const { return (_whole & 1) != 0; }
  bool isLess(const tInt128& other) const;
  bool isGreater(const tInt128& other) const { return other.isLess(*this); }
  bool isNotEqual(const tInt128& other) const { return *this != other; }
  bool isGreaterOrEqualUnsigned(const tInt128& other) const;
  bool operator==(const tInt128&) const = default;

  // To the right, or with a negative count to the left. An arithmetic shift to the right brings the sign in.
  void shift(i32 count, bool arithmetic);

  // Rounded to the nearest, a half away from zero.
  void multiply(const tInt128& other);
  void multiplyUnsigned(const tInt128& other);

  // Truncated towards zero; a divisor of zero gives zeros. The remainder, which may be left out, has the dividend's
  // sign and is scaled up by 2^64.
  void divide(const tInt128& other) { divideWithRemainder(*this, other, *this, nullptr); }
  static void divideWithRemainder(tInt128 dividend, tInt128 divisor, tInt128& quotient, tInt128* remainder);
  static void divideUnsigned(tInt128 dividend, tInt128 divisor, tInt128& quotient, tInt128* remainder);

 private:
  tInt128 magnitude() const;
  // Shifts left by one, and answers the bit that leaves.
  bool shiftIn(bool bit);

  u64 _fraction = 0;
  u64 _whole = 0;
};

}  // namespace nKTVIBR100
