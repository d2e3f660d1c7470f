#pragma once

#include <bit>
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

  // The short cases, defined inline below; each gives false when the
  // general path must decide.
  bool isShortWhole(int bits) const;
  std::int32_t shortWhole() const;
  static bool shortSum(const Extended& a, const Extended& b, Extended& sum);
  static bool shortProduct(const Extended& a, const Extended& b, Extended& product);

  // The general paths.
  static Extended add(const Extended& a, const Extended& b);
  static Extended multiply(const Extended& a, const Extended& b);
  static std::strong_ordering compare(const Extended& a, const Extended& b);
  static Extended fromSingleOutsideNormal(Single value);
  std::optional<Single> roundToSingle() const;
  std::optional<std::int16_t> roundToInt16() const;
  std::optional<std::int32_t> roundToInt32() const;

  bool negative_ = false;
  std::int32_t exponent_ = 0;
  std::uint64_t significand_ = 0;
};

// --- The short cases, inline ------------------------------------------------
//
// Whole numbers and other short values, as the record loop and the counts
// meet them, take a few instructions here; every other operand goes to the
// general path out of line. Both give the same bits.

inline Extended Extended::fromSingle(Single value) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  const std::uint32_t biased = (bits >> 23) & 0xFF;
  if (biased != 0 && biased != 0xFF) {  // normal: already 24 significant bits
    return Extended((bits >> 31) != 0, static_cast<std::int32_t>(biased) - 127,
                    (std::uint64_t{bits & 0x7FFFFF} | 0x800000) << 40);
  }
  return fromSingleOutsideNormal(value);
}

inline Extended operator+(const Extended& a, const Extended& b) {
  Extended sum;
  if (Extended::shortSum(a, b, sum)) return sum;
  return Extended::add(a, b);
}

inline Extended operator-(const Extended& a, const Extended& b) { return a + (-b); }

inline Extended operator*(const Extended& a, const Extended& b) {
  Extended product;
  if (Extended::shortProduct(a, b, product)) return product;
  return Extended::multiply(a, b);
}

inline Extended Extended::operator-() const {
  return Extended(!negative_, exponent_, significand_);
}

inline std::strong_ordering operator<=>(const Extended& a, const Extended& b) {
  if (a.negative_ == b.negative_ && a.significand_ != 0 && b.significand_ != 0) {
    std::strong_ordering magnitude = a.exponent_ <=> b.exponent_;
    if (magnitude == 0) magnitude = a.significand_ <=> b.significand_;
    return a.negative_ ? 0 <=> magnitude : magnitude;
  }
  return Extended::compare(a, b);
}

inline bool operator==(const Extended& a, const Extended& b) { return (a <=> b) == 0; }

inline std::optional<Single> Extended::toSingle() const {
  // At most 24 significant bits in the normal range: nothing to round.
  if (significand_ != 0 && (significand_ << 24) == 0 && exponent_ >= -126 && exponent_ <= 127) {
    const auto bits = static_cast<std::uint32_t>(negative_) << 31 |
                      static_cast<std::uint32_t>(exponent_ + 127) << 23 |
                      (static_cast<std::uint32_t>(significand_ >> 40) & 0x7FFFFF);
    return std::bit_cast<Single>(bits);
  }
  return roundToSingle();
}

inline std::optional<std::int16_t> Extended::toInt16() const {
  if (isShortWhole(15)) return static_cast<std::int16_t>(shortWhole());
  return roundToInt16();
}

inline std::optional<std::int32_t> Extended::toInt32() const {
  if (isShortWhole(31)) return shortWhole();
  return roundToInt32();
}

// A whole number of magnitude below 2^bits (bits at most 31) converts exactly.
inline bool Extended::isShortWhole(int bits) const {
  return exponent_ >= 0 && exponent_ < bits && (significand_ << 1 << exponent_) == 0;
}

inline std::int32_t Extended::shortWhole() const {
  const auto magnitude = static_cast<std::int32_t>(significand_ >> (63 - exponent_));
  return negative_ ? -magnitude : magnitude;
}

// Exact when the smaller operand loses no bits in the alignment and the sum
// fits 64 bits.
inline bool Extended::shortSum(const Extended& a, const Extended& b, Extended& sum) {
  if (a.significand_ == 0 || b.significand_ == 0) return false;
  const bool aIsBigger =
      a.exponent_ > b.exponent_ || (a.exponent_ == b.exponent_ && a.significand_ >= b.significand_);
  const Extended& big = aIsBigger ? a : b;
  const Extended& small = aIsBigger ? b : a;
  const std::int64_t distance = std::int64_t{big.exponent_} - small.exponent_;
  if (distance >= 64 || (small.significand_ & ((std::uint64_t{1} << distance) - 1)) != 0) {
    return false;
  }
  const std::uint64_t aligned = small.significand_ >> distance;
  if (big.negative_ == small.negative_) {
    const std::uint64_t total = big.significand_ + aligned;
    if (total >= big.significand_) {
      sum = Extended(big.negative_, big.exponent_, total);
      return true;
    }
    // Carried out of 64 bits: exact when the bit shifted out is 0.
    if ((total & 1) != 0 || big.exponent_ >= exponentLimit) return false;
    sum = Extended(big.negative_, big.exponent_ + 1, (total >> 1) | std::uint64_t{1} << 63);
    return true;
  }
  const std::uint64_t difference = big.significand_ - aligned;
  const int zeros = difference == 0 ? 0 : std::countl_zero(difference);
  if (big.exponent_ - zeros < -exponentLimit) return false;  // saturates
  sum = difference == 0 ? Extended()
                        : Extended(big.negative_, big.exponent_ - zeros, difference << zeros);
  return true;
}

// Exact when both operands have at most 32 significant bits: the product
// has at most 64.
inline bool Extended::shortProduct(const Extended& a, const Extended& b, Extended& product) {
  if (a.significand_ == 0 || b.significand_ == 0 || (a.significand_ << 32) != 0 ||
      (b.significand_ << 32) != 0) {
    return false;
  }
  const std::uint64_t bits = (a.significand_ >> 32) * (b.significand_ >> 32);  // >= 2^62
  const auto carry = static_cast<std::int32_t>(bits >> 63);
  const std::int64_t exponent = std::int64_t{a.exponent_} + b.exponent_ + carry;
  if (exponent < -exponentLimit || exponent > exponentLimit) return false;
  product = Extended(a.negative_ != b.negative_, static_cast<std::int32_t>(exponent),
                     bits << (1 - carry));
  return true;
}

}  // namespace koveta::numeric
