#include "listing/number_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace koveta::listing {

namespace {

constexpr int singleDigits = 7;

// The two digits of each number 0 to 99, one after the other.
constexpr std::array<char, 200> digitPairs = [] {
  std::array<char, 200> pairs{};
  for (std::size_t i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

// A small unsigned big integer, just wide enough for the exact value of any
// Single scaled to a whole number: m × 5^149 with m < 2^24 needs 370 bits,
// m × 2^105 needs 129.
class SmallBigInt {
 public:
  explicit SmallBigInt(std::uint32_t value) {
    limbs_[0] = value;
    used_ = value == 0 ? 0 : 1;
  }

  void multiply(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < used_; ++i) {
      const std::uint64_t product = std::uint64_t{limbs_[i]} * factor + carry;
      limbs_[i] = static_cast<std::uint32_t>(product);
      carry = product >> 32;
    }
    if (carry != 0) {
      assert(used_ < limbCount);
      limbs_[used_++] = static_cast<std::uint32_t>(carry);
    }
  }

  void multiplyByPowerOfFive(int exponent) {
    constexpr std::uint32_t fiveToThe13 = 1220703125;  // the largest power of 5 below 2^32
    for (; exponent >= 13; exponent -= 13) multiply(fiveToThe13);
    std::uint32_t rest = 1;
    for (; exponent > 0; --exponent) rest *= 5;
    multiply(rest);
  }

  void shiftLeft(int bits) {
    const std::size_t wholeLimbs = static_cast<std::size_t>(bits / 32);
    const int partBits = bits % 32;
    if (used_ == 0) return;
    if (partBits != 0) {
      std::uint32_t carry = 0;
      for (std::size_t i = 0; i < used_; ++i) {
        const std::uint32_t limb = limbs_[i];
        limbs_[i] = (limb << partBits) | carry;
        carry = limb >> (32 - partBits);
      }
      if (carry != 0) {
        assert(used_ < limbCount);
        limbs_[used_++] = carry;
      }
    }
    if (wholeLimbs != 0) {
      assert(used_ + wholeLimbs <= limbCount);
      for (std::size_t i = used_; i-- > 0;) limbs_[i + wholeLimbs] = limbs_[i];
      for (std::size_t i = 0; i < wholeLimbs; ++i) limbs_[i] = 0;
      used_ += wholeLimbs;
    }
  }

  bool isZero() const { return used_ == 0; }

  // Divides in place and gives the remainder.
  std::uint32_t divide(std::uint32_t divisor) {
    std::uint64_t remainder = 0;
    for (std::size_t i = used_; i-- > 0;) {
      const std::uint64_t dividend = (remainder << 32) | limbs_[i];
      limbs_[i] = static_cast<std::uint32_t>(dividend / divisor);
      remainder = dividend % divisor;
    }
    while (used_ > 0 && limbs_[used_ - 1] == 0) --used_;
    return static_cast<std::uint32_t>(remainder);
  }

  // All decimal digits, most significant first; "" for zero.
  std::string decimalDigits() {
    constexpr std::uint32_t chunkBase = 1000000000;  // 10^9: nine digits per division
    std::string reversed;
    while (!isZero()) {
      std::uint32_t chunk = divide(chunkBase);
      for (int i = 0; i < 9; ++i) {
        reversed.push_back(static_cast<char>('0' + chunk % 10));
        chunk /= 10;
      }
    }
    while (!reversed.empty() && reversed.back() == '0') reversed.pop_back();
    return std::string(reversed.rbegin(), reversed.rend());
  }

 private:
  static constexpr std::size_t limbCount = 13;
  std::array<std::uint32_t, limbCount> limbs_{};
  std::size_t used_ = 0;
};

// A positive decimal number 0.d1…dn × 10^pointPosition, d1 not 0.
struct DecimalForm {
  std::string digits;
  int pointPosition = 0;
};

// The exact decimal expansion of m × 2^e (m > 0). A Single's expansion is
// always finite: with e < 0 it is m × 5^−e scaled by 10^e.
DecimalForm exactExpansion(std::uint32_t significand, int binaryExponent) {
  // Whole numbers and short fractions, most of what the listing shows, lose
  // their trailing zero bits first: the same value with fewer digits to work
  // out (they would only be zeros at the end, dropped when rounding).
  const int zeroBits = std::min(std::countr_zero(significand), std::max(-binaryExponent, 0));
  significand >>= zeroBits;
  binaryExponent += zeroBits;
  SmallBigInt whole(significand);
  int decimalExponent = 0;  // value = whole × 10^decimalExponent
  if (binaryExponent >= 0) {
    whole.shiftLeft(binaryExponent);
  } else {
    whole.multiplyByPowerOfFive(-binaryExponent);
    decimalExponent = binaryExponent;
  }
  DecimalForm form;
  form.digits = whole.decimalDigits();
  form.pointPosition = static_cast<int>(form.digits.size()) + decimalExponent;
  return form;
}

// Rounds to 7 significant digits: the seventh goes up when the eighth is 5
// or more, whatever follows (half away from zero on the exact value, never
// to even); a carry out of the first digit leaves the digit 1 and moves the
// point. Trailing zeros are dropped.
DecimalForm roundToSingleDigits(DecimalForm form) {
  std::string& digits = form.digits;
  if (digits.size() > singleDigits) {
    const bool roundUp = digits[singleDigits] >= '5';
    digits.resize(singleDigits);
    if (roundUp) {
      std::size_t i = digits.size();
      while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
      if (i == 0) {
        digits[0] = '1';  // the zeros after it go below
        ++form.pointPosition;
      } else {
        ++digits[i - 1];
      }
    }
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  return form;
}

// The text layout of a rounded magnitude: fixed form while at most seven
// digits stand on either side of the point, exponent form otherwise.
std::string layOut(const DecimalForm& form) {
  const std::string& digits = form.digits;
  const int n = static_cast<int>(digits.size());
  const int p = form.pointPosition;
  std::string text;
  if (p <= singleDigits && n - p <= singleDigits) {
    if (p >= n) {
      text = digits;
      text.append(static_cast<std::size_t>(p - n), '0');
    } else if (p > 0) {
      text = digits.substr(0, static_cast<std::size_t>(p));
      text += '.';
      text += digits.substr(static_cast<std::size_t>(p));
    } else {
      text = ".";
      text.append(static_cast<std::size_t>(-p), '0');
      text += digits;
    }
    return text;
  }
  text = digits.substr(0, 1);
  if (n > 1) {
    text += '.';
    text += digits.substr(1);
  }
  const int exponent = p - 1;
  text += 'E';
  text += exponent < 0 ? '-' : '+';
  // Two digits; no finite Single has a decimal exponent beyond 45.
  const int magnitude = exponent < 0 ? -exponent : exponent;
  if (magnitude >= 100) text += static_cast<char>('0' + magnitude / 100);
  text += static_cast<char>('0' + magnitude / 10 % 10);
  text += static_cast<char>('0' + magnitude % 10);
  return text;
}

// The magnitude of a whole number below 10^7 (a count, an offset), from the
// fields of a normal Single; empty for anything else. Such a number has at
// most seven digits, so its text is exactly its integer digits. A fast path
// beside the exact expansion (docs/performance.md lists it).
std::optional<std::int32_t> smallWholeNumberShortcut(int biasedExponent, std::uint32_t fraction) {
  const int exponent = biasedExponent - 127;  // value = 1.fraction × 2^exponent
  if (exponent < 0 || exponent > 23) return std::nullopt;
  const std::uint32_t significand = fraction | 0x800000;
  const int fractionBits = 23 - exponent;
  if ((significand & ((std::uint32_t{1} << fractionBits) - 1)) != 0) return std::nullopt;
  const std::uint32_t whole = significand >> fractionBits;
  if (whole >= 10000000) return std::nullopt;
  return static_cast<std::int32_t>(whole);
}

}  // namespace

char* putIntegerText(char* end, std::int32_t value) {
  // The magnitude in 32 unsigned bits, so the most negative value has one.
  const bool negative = value < 0;
  std::uint32_t magnitude = static_cast<std::uint32_t>(value);
  if (negative) magnitude = 0u - magnitude;
  // Two digits at a time from a table of 00 to 99.
  char* first = end;
  while (magnitude >= 100) {
    first -= 2;
    std::memcpy(first, &digitPairs[std::size_t{2} * (magnitude % 100)], 2);
    magnitude /= 100;
  }
  if (magnitude >= 10) {
    first -= 2;
    std::memcpy(first, &digitPairs[std::size_t{2} * magnitude], 2);
  } else {
    *--first = static_cast<char>('0' + magnitude);
  }
  *--first = negative ? '-' : ' ';
  return first;
}

NumberText integerText(std::int32_t value) {
  // The sign position and at most ten digits.
  NumberText text(11);
  text.extendBackTo(putIntegerText(text.begin(), value));
  return text;
}

std::string formatInteger(std::int32_t value) { return std::string(integerText(value).view()); }

std::optional<std::int32_t> smallWholeSingle(Single value) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  const auto whole =
      smallWholeNumberShortcut(static_cast<int>((bits >> 23) & 0xFF), bits & 0x7FFFFF);
  if (!whole) return std::nullopt;
  return (bits >> 31) != 0 ? -*whole : *whole;
}

NumberText singleText(Single value) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  const bool negative = (bits >> 31) != 0;
  const auto biasedExponent = static_cast<int>((bits >> 23) & 0xFF);
  std::uint32_t significand = bits & 0x7FFFFF;
  assert(biasedExponent != 0xFF && "singleText needs a finite value");
  if (const auto whole = smallWholeNumberShortcut(biasedExponent, significand)) {
    return integerText(negative ? -*whole : *whole);
  }
  int binaryExponent = -149;  // subnormals: significand × 2^−149
  if (biasedExponent != 0) {
    significand |= 0x800000;
    binaryExponent = biasedExponent - 150;
  }
  NumberText text;
  if (significand == 0) {  // both zeros
    text.append(" 0");
    return text;
  }
  text.append(negative ? '-' : ' ');
  text.append(layOut(roundToSingleDigits(exactExpansion(significand, binaryExponent))));
  return text;
}

std::string formatSingle(Single value) { return std::string(singleText(value).view()); }

}  // namespace koveta::listing
