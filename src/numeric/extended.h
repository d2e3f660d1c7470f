#pragma once

#include <compare>
#include <cstdint>
#include <optional>

#include "base/types.h"

namespace koveta::numeric {

// A binary floating-point number with a 64-bit significand, rounded to
// nearest with ties to even after every operation: the arithmetic of the
// 80-bit extended format, done in software so that every platform gives the
// same bits.
//
// Value: (-1)^negative × significand × 2^(exponent − 63). A nonzero value
// has the top bit of its significand set; zero has significand 0 and keeps
// its sign. Only finite values exist. The exponent range is wider than the
// 80-bit format's; the operations of this program never leave that format's
// range, so they give the same results as the hardware format. Exponents are
// kept within ±exponentLimit: a result beyond it saturates there, which no
// computation of this program comes near.
class Extended {
 public:
  constexpr Extended() = default;  // +0

  static constexpr std::int32_t exponentLimit = std::int32_t{1} << 30;

  // Exact conversions.
  // The value must be finite (std::invalid_argument otherwise).
  static Extended fromSingle(Single value);
  static Extended fromDouble(Double value);
  static Extended fromInteger(std::int64_t value);
  static Extended fromUnsigned(std::uint64_t value);
  // (-1)^negative × significand × 2^(exponent − 63), normalised (exact).
  static Extended fromParts(bool negative, std::int32_t exponent, std::uint64_t significand);

  bool isZero() const { return significand_ == 0; }
  bool negative() const { return negative_; }
  std::int32_t exponent() const { return exponent_; }
  std::uint64_t significand() const { return significand_; }

  // Each rounded to 64 significant bits, to nearest, ties to even.
  // An exact zero sum is +0 (−0 only when both operands are −0).
  friend Extended operator+(const Extended& a, const Extended& b);
  friend Extended operator-(const Extended& a, const Extended& b);
  friend Extended operator*(const Extended& a, const Extended& b);
  // The divisor must not be zero (std::domain_error).
  friend Extended operator/(const Extended& a, const Extended& b);
  Extended operator-() const;

  // Rounds toward minus infinity to a whole number (exact).
  Extended floor() const;

  // Numeric comparison; +0 and −0 are equal.
  friend std::strong_ordering operator<=>(const Extended& a, const Extended& b);
  friend bool operator==(const Extended& a, const Extended& b);

  // Rounded to nearest, ties to even. Empty when the rounded value does not
  // fit the target: beyond the largest finite Single or Double, or outside
  // the integer range. Results too small for a Single or Double become
  // subnormal or zero (keeping the sign).
  std::optional<Single> toSingle() const;
  std::optional<Double> toDouble() const;
  std::optional<std::int16_t> toInt16() const;
  std::optional<std::int32_t> toInt32() const;

 private:
  // Unchecked: the significand is already normalised (or 0).
  constexpr Extended(bool negative, std::int32_t exponent, std::uint64_t significand)
      : negative_(negative), exponent_(exponent), significand_(significand) {}

  // (-1)^negative × (magnitude + f) × 2^scale with 0 < f < 1 when sticky,
  // f = 0 otherwise, rounded to 64 bits. With sticky set the magnitude must
  // reach 2^64, so at least one bit is rounded away. A zero magnitude
  // without sticky gives a zero of the given sign.
  __extension__ typedef unsigned __int128 Wide;
  static Extended roundFrom(bool negative, std::int64_t scale, Wide magnitude, bool sticky);
  // (-1)^negative × kept × 2^(exponent − 63), one unit of the last bit more
  // when up (kept normalised; the unit may carry into the next power of two).
  static Extended fromKept(bool negative, std::int64_t exponent, std::uint64_t kept, bool up);

  bool negative_ = false;
  std::int32_t exponent_ = 0;
  std::uint64_t significand_ = 0;
};

inline Extended operator-(const Extended& a, const Extended& b) { return a + (-b); }

inline Extended Extended::operator-() const {
  return Extended(!negative_, exponent_, significand_);
}

inline bool operator==(const Extended& a, const Extended& b) { return (a <=> b) == 0; }

}  // namespace koveta::numeric
