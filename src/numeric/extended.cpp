#include "numeric/extended.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <stdexcept>

#include "base/precondition.h"

namespace koveta::numeric {

namespace {

__extension__ typedef unsigned __int128 Wide;

constexpr std::uint64_t topBit = std::uint64_t{1} << 63;

std::int32_t saturatedExponent(std::int64_t exponent) {
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(exponent, -Extended::exponentLimit, Extended::exponentLimit));
}

// value / 2^shift rounded to nearest, ties to even, for any shift >= 0.
std::uint64_t shiftRightRounded(std::uint64_t value, std::int64_t shift) {
  if (shift == 0) return value;
  if (shift > 64) return 0;                        // value < 2^64 <= half of 2^shift
  if (shift == 64) return value > topBit ? 1 : 0;  // exactly a half rounds to even 0
  const std::uint64_t kept = value >> shift;
  const std::uint64_t rest = value & ((std::uint64_t{1} << shift) - 1);
  const std::uint64_t half = std::uint64_t{1} << (shift - 1);
  return (rest > half || (rest == half && (kept & 1) != 0)) ? kept + 1 : kept;
}

// The IEEE binary formats the conversions produce.
struct BinaryFormat {
  int precision;        // significand bits, the hidden one included
  int minimumExponent;  // of the normal range, in the sense of value = 1.f × 2^e
  int maximumExponent;
};

constexpr BinaryFormat singleFormat{24, -126, 127};
constexpr BinaryFormat doubleFormat{53, -1022, 1023};

// The bits of the value rounded once to the format (sign left out), or empty
// when the rounded magnitude exceeds the largest finite value. One copy per
// format, its constants folded in.
template <BinaryFormat format>
std::optional<std::uint64_t> roundToFormat(std::int32_t exponent, std::uint64_t significand) {
  if (significand == 0) return std::uint64_t{0};
  const int fractionBits = format.precision - 1;
  std::int64_t e = exponent;
  std::int64_t shift = 64 - format.precision;
  if (e < format.minimumExponent) shift += format.minimumExponent - e;  // subnormal precision
  std::uint64_t rounded = shiftRightRounded(significand, shift);
  if (e < format.minimumExponent) {
    // Counted in units of the smallest subnormal; reaching 2^fractionBits is
    // the smallest normal value, whose bit pattern is exactly that number.
    return rounded;
  }
  if (rounded == (std::uint64_t{1} << format.precision)) {
    rounded >>= 1;
    ++e;
  }
  if (e > format.maximumExponent) return std::nullopt;
  const std::uint64_t biased = static_cast<std::uint64_t>(e - format.minimumExponent + 1);
  return (biased << fractionBits) | (rounded & ((std::uint64_t{1} << fractionBits) - 1));
}

// Rounded to nearest, ties to even; empty outside [-limit - 1, limit]. One
// copy per limit.
template <std::uint64_t limit>
std::optional<std::int64_t> roundToInteger(bool negative, std::int32_t exponent,
                                           std::uint64_t significand) {
  if (significand == 0) return 0;
  if (exponent >= 63) return std::nullopt;  // at least 2^63
  const std::uint64_t magnitude =
      shiftRightRounded(significand, std::int64_t{63} - exponent);  // at most 2^63
  if (negative) {
    if (magnitude > limit + 1) return std::nullopt;
    return -static_cast<std::int64_t>(magnitude - 1) - 1;
  }
  if (magnitude > limit) return std::nullopt;
  return static_cast<std::int64_t>(magnitude);
}

}  // namespace

Extended Extended::roundFrom(bool negative, std::int64_t scale, Wide magnitude, bool sticky) {
  if (magnitude == 0) return Extended(negative, 0, 0);
  const auto high = static_cast<std::uint64_t>(magnitude >> 64);
  const int top = high != 0 ? 127 - std::countl_zero(high)
                            : 63 - std::countl_zero(static_cast<std::uint64_t>(magnitude));
  if (top <= 63) {
    // Exact; callers never pass sticky bits here.
    return Extended(negative, saturatedExponent(scale + top),
                    static_cast<std::uint64_t>(magnitude) << (63 - top));
  }
  const int shift = top - 63;
  auto kept = static_cast<std::uint64_t>(magnitude >> shift);
  const Wide rest = magnitude & ((Wide{1} << shift) - 1);
  const Wide half = Wide{1} << (shift - 1);
  std::int64_t exponent = scale + top;
  if (rest > half || (rest == half && (sticky || (kept & 1) != 0))) {
    ++kept;
    if (kept == 0) {  // carried out of 64 bits
      kept = topBit;
      ++exponent;
    }
  }
  return Extended(negative, saturatedExponent(exponent), kept);
}

Extended Extended::fromKept(bool negative, std::int64_t exponent, std::uint64_t kept, bool up) {
  if (up && ++kept == 0) {  // carried out of 64 bits
    kept = topBit;
    ++exponent;
  }
  return Extended(negative, saturatedExponent(exponent), kept);
}

Extended Extended::fromParts(bool negative, std::int32_t exponent, std::uint64_t significand) {
  if (significand == 0) return Extended(negative, 0, 0);
  const int zeros = std::countl_zero(significand);
  return Extended(negative, saturatedExponent(std::int64_t{exponent} - zeros),
                  significand << zeros);
}

Extended Extended::fromUnsigned(std::uint64_t value) { return fromParts(false, 63, value); }

Extended Extended::fromInteger(std::int64_t value) {
  const bool negative = value < 0;
  const std::uint64_t magnitude =
      negative ? ~static_cast<std::uint64_t>(value) + 1 : static_cast<std::uint64_t>(value);
  return fromParts(negative, 63, magnitude);
}

Extended Extended::fromDouble(Double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const bool negative = (bits >> 63) != 0;
  const auto biased = static_cast<std::int32_t>((bits >> 52) & 0x7FF);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  if (biased == 0x7FF)
    preconditionFailed<std::invalid_argument>("Extended::fromDouble: not a finite value");
  if (biased == 0) return fromParts(negative, -1022 - 52 + 63, fraction);  // subnormal or zero
  return fromParts(negative, biased - 1023 - 52 + 63, fraction | (std::uint64_t{1} << 52));
}

Extended Extended::fromSingle(Single value) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  const bool negative = (bits >> 31) != 0;
  const auto biased = static_cast<std::int32_t>((bits >> 23) & 0xFF);
  const std::uint64_t fraction = bits & ((std::uint32_t{1} << 23) - 1);
  if (biased == 0xFF)
    preconditionFailed<std::invalid_argument>("Extended::fromSingle: not a finite value");
  if (biased == 0) return fromParts(negative, -126 - 23 + 63, fraction);
  return fromParts(negative, biased - 127 - 23 + 63, fraction | (std::uint64_t{1} << 23));
}

Extended operator+(const Extended& a, const Extended& b) {
  if (a.isZero() && b.isZero()) return Extended(a.negative_ && b.negative_, 0, 0);
  if (a.isZero()) return b;
  if (b.isZero()) return a;
  // big has the larger magnitude.
  const bool aIsBigger =
      a.exponent_ > b.exponent_ || (a.exponent_ == b.exponent_ && a.significand_ >= b.significand_);
  const Extended& big = aIsBigger ? a : b;
  const Extended& small = aIsBigger ? b : a;
  const std::int64_t distance = std::int64_t{big.exponent_} - small.exponent_;

  // 62 guard bits below the bigger significand; the sum stays below 2^127.
  constexpr int guard = 62;
  const Wide bigPart = Wide{big.significand_} << guard;
  const Wide smallFull = Wide{small.significand_} << guard;
  Wide smallPart = 0;
  bool sticky = false;
  if (distance >= 128) {
    sticky = true;
  } else {
    smallPart = smallFull >> distance;
    sticky = distance > 0 && (smallFull & ((Wide{1} << distance) - 1)) != 0;
  }
  const std::int64_t scale = std::int64_t{big.exponent_} - 63 - guard;
  if (big.negative_ == small.negative_) {
    return Extended::roundFrom(big.negative_, scale, bigPart + smallPart, sticky);
  }
  // A lost fraction of the smaller operand lowers the difference below the
  // integer part by that fraction: (big − small − 1) + (1 − fraction).
  // Bits are only lost when distance > guard, so the difference keeps its
  // top bit far above bit 64.
  const Wide difference = bigPart - smallPart - (sticky ? 1 : 0);
  if (difference == 0 && !sticky) return Extended(false, 0, 0);
  return Extended::roundFrom(big.negative_, scale, difference, sticky);
}

Extended operator*(const Extended& a, const Extended& b) {
  const bool negative = a.negative_ != b.negative_;
  if (a.isZero() || b.isZero()) return Extended(negative, 0, 0);
  // The product of two normalised significands lies in [2^126, 2^128): its
  // top 64 bits are kept, the low 64 decide the rounding.
  const Wide product = Wide{a.significand_} * b.significand_;
  auto kept = static_cast<std::uint64_t>(product >> 64);
  auto rest = static_cast<std::uint64_t>(product);
  std::int64_t exponent = std::int64_t{a.exponent_} + b.exponent_;
  if ((kept & topBit) != 0) {
    ++exponent;
  } else {
    kept = (kept << 1) | (rest >> 63);
    rest <<= 1;
  }
  return Extended::fromKept(negative, exponent, kept,
                            rest > topBit || (rest == topBit && (kept & 1) != 0));
}

namespace {

// The significand quotient a × 2^64 / b to 65 bits (top bit 64; one bit
// more when a < b, told by extraBit) and whether a remainder is left.
struct SignificandQuotient {
  Wide bits = 0;
  bool extraBit = false;
  bool inexact = false;
};

template <typename Remainder>
void appendQuotientBit(SignificandQuotient& q, Remainder& remainder, Remainder divisor) {
  remainder <<= 1;
  q.bits <<= 1;
  if (remainder >= divisor) {
    remainder -= divisor;
    q.bits |= 1;
  }
  q.extraBit = true;
}

SignificandQuotient divideSignificands(std::uint64_t a, std::uint64_t b) {
  const Wide numerator = Wide{a} << 64;
  SignificandQuotient q;
  q.bits = numerator / b;
  Wide remainder = numerator - q.bits * b;  // one division, not two
  if (a < b) appendQuotientBit(q, remainder, Wide{b});
  q.inexact = remainder != 0;
  return q;
}

}  // namespace

Extended operator/(const Extended& a, const Extended& b) {
  if (b.isZero()) preconditionFailed<std::domain_error>("Extended: division by zero");
  const bool negative = a.negative_ != b.negative_;
  if (a.isZero()) return Extended(negative, 0, 0);
  const SignificandQuotient q = divideSignificands(a.significand_, b.significand_);
  // The top 64 of the 65 bits are kept; the last one and the remainder round.
  const auto kept = static_cast<std::uint64_t>(q.bits >> 1);
  const bool half = (q.bits & 1) != 0;
  const std::int64_t exponent = std::int64_t{a.exponent_} - b.exponent_ - (q.extraBit ? 1 : 0);
  return Extended::fromKept(negative, exponent, kept, half && (q.inexact || (kept & 1) != 0));
}

Extended Extended::floor() const {
  if (significand_ == 0 || exponent_ >= 63) return *this;  // already whole
  if (exponent_ < 0) {                                     // 0 < |value| < 1
    return negative_ ? Extended(true, 0, topBit) : Extended(false, 0, 0);
  }
  const std::uint64_t fractionMask = (std::uint64_t{1} << (63 - exponent_)) - 1;
  const std::uint64_t whole = significand_ & ~fractionMask;
  if (!negative_ || whole == significand_) return Extended(negative_, exponent_, whole);
  // Negative with a fraction: one more in magnitude.
  const std::uint64_t up = whole + (fractionMask + 1);
  if (up == 0) return Extended(true, exponent_ + 1, topBit);
  return Extended(true, exponent_, up);
}

std::strong_ordering operator<=>(const Extended& a, const Extended& b) {
  if (a.isZero() && b.isZero()) return std::strong_ordering::equal;
  // Signs, with zero treated as between the negatives and the positives.
  const int signA = a.isZero() ? 0 : (a.negative_ ? -1 : 1);
  const int signB = b.isZero() ? 0 : (b.negative_ ? -1 : 1);
  if (signA != signB) return signA <=> signB;
  std::strong_ordering magnitude = a.exponent_ <=> b.exponent_;
  if (magnitude == std::strong_ordering::equal) magnitude = a.significand_ <=> b.significand_;
  return signA > 0 ? magnitude : 0 <=> magnitude;
}

std::optional<Single> Extended::toSingle() const {
  const auto bits = roundToFormat<singleFormat>(exponent_, significand_);
  if (!bits) return std::nullopt;
  const auto sign = static_cast<std::uint32_t>(negative_) << 31;
  return std::bit_cast<Single>(static_cast<std::uint32_t>(*bits) | sign);
}

std::optional<Double> Extended::toDouble() const {
  const auto bits = roundToFormat<doubleFormat>(exponent_, significand_);
  if (!bits) return std::nullopt;
  const auto sign = static_cast<std::uint64_t>(negative_) << 63;
  return std::bit_cast<Double>(*bits | sign);
}

std::optional<std::int16_t> Extended::toInt16() const {
  const auto value = roundToInteger<32767>(negative_, exponent_, significand_);
  if (!value) return std::nullopt;
  return static_cast<std::int16_t>(*value);
}

std::optional<std::int32_t> Extended::toInt32() const {
  const auto value = roundToInteger<2147483647>(negative_, exponent_, significand_);
  if (!value) return std::nullopt;
  return static_cast<std::int32_t>(*value);
}

}  // namespace koveta::numeric
