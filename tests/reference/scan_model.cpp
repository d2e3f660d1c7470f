#include "scan_model.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "big_natural.h"
#include "hardware_extended.h"

namespace koveta::reference {

namespace {

// The scan never looks further than this many characters from the point
// where the number begins.
constexpr std::size_t scanWindow = 255;

// Rounds the 64 bits at the top of a bit string to nearest, ties to even.
// top64 holds them, roundBit the next one, sticky whether any later bit is set.
// Gives the significand and whether it carried into a 65th bit.
std::uint64_t roundTop(std::uint64_t top64, bool roundBit, bool sticky, bool& carried) {
  carried = false;
  if (roundBit && (sticky || (top64 & 1u) != 0)) {
    if (top64 == ~std::uint64_t{0}) {
      carried = true;
      return std::uint64_t{1} << 63;
    }
    return top64 + 1;
  }
  return top64;
}

long double computePowerOfTen(int k) {
  if (k == 0) return 1.0L;
  const unsigned magnitude = static_cast<unsigned>(k < 0 ? -k : k);
  const BigNatural power = BigNatural::powerOf(10, magnitude);
  std::uint64_t top = 0;
  bool roundBit = false;
  bool sticky = false;
  int scale = 0;  // value = top × 2^scale before rounding
  if (k > 0) {
    const unsigned length = power.bitLength();
    for (unsigned i = 0; i < 64; ++i) {
      top = (top << 1) | (i < length && power.bit(length - 1 - i) ? 1u : 0u);
    }
    if (length > 64) {
      roundBit = power.bit(length - 65);
      sticky = power.anyBitBelow(length - 65);
    }
    scale = static_cast<int>(length) - 64;
  } else {
    // Long division of 1 by 10^|k|, one bit at a time.
    BigNatural remainder(1);
    int position = 0;  // the bit just produced has weight 2^-position
    unsigned produced = 0;
    while (produced < 65) {
      remainder.shiftLeft(1);
      ++position;
      const bool one = compare(remainder, power) >= 0;
      if (one) remainder.subtract(power);
      if (produced == 0 && !one) continue;
      if (produced < 64) {
        top = (top << 1) | (one ? 1u : 0u);
      } else {
        roundBit = one;
      }
      ++produced;
    }
    sticky = !remainder.isZero();
    scale = -(position - 1);  // the last kept bit has weight 2^-(position-1)
  }
  bool carried = false;
  const std::uint64_t significand = roundTop(top, roundBit, sticky, carried);
  if (carried) ++scale;
  return std::ldexp(static_cast<long double>(significand), scale);
}

// The table holds 10^-400 to 10^400; 10^k is at index k + 400.
constexpr int largestTablePower = 400;

std::size_t tableIndex(int k) {
  const int index = k + largestTablePower;
  return static_cast<std::size_t>(index);
}

struct PowerTable {
  std::array<long double, 2 * largestTablePower + 1> values{};
  PowerTable() {
    const ExtendedPrecisionScope precision;
    for (int k = -largestTablePower; k <= largestTablePower; ++k) {
      values[tableIndex(k)] = computePowerOfTen(k);
    }
  }
};

const PowerTable& powerTable() {
  static const PowerTable table;
  return table;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// The exact integer that a sign and a digit string give, if it lies in
// [low, high].
bool integerWithin(bool negative, const std::string& digits, std::int64_t low, std::int64_t high) {
  std::size_t first = 0;
  while (first < digits.size() && digits[first] == '0') ++first;
  if (digits.size() - first > 12) return false;
  std::int64_t magnitude = 0;
  for (std::size_t i = first; i < digits.size(); ++i)
    magnitude = magnitude * 10 + (digits[i] - '0');
  const std::int64_t value = negative ? -magnitude : magnitude;
  return value >= low && value <= high;
}

// suffix: the character examined behind the number, or -1 at the end.
std::uint8_t suffixError(int suffix, bool isInteger, bool fitsShort, bool fitsLong) {
  if (suffix == '%' && !(isInteger && fitsShort)) return 13;
  if (suffix == '&' && !(isInteger && fitsLong)) return 13;
  return 0;
}

// The decimal number in the window: the characters that are not ignored
// (blank, tab, LF, CR), upper-cased, then read as sign, mantissa, exponent.
ScanResult scanDecimal(std::string_view window) {
  std::string kept;
  for (char c : window) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
    kept.push_back(upper(c));
  }
  std::size_t at = 0;
  const auto peek = [&]() -> std::optional<char> {
    if (at < kept.size()) return kept[at];
    return std::nullopt;
  };

  bool negative = false;
  const bool signed_ = peek() == '+' || peek() == '-';
  if (signed_) {
    negative = *peek() == '-';
    ++at;
  }
  std::string digits;
  std::optional<std::size_t> pointAfter;  // digits before the point
  while (auto c = peek()) {
    if (isDigit(*c)) {
      digits.push_back(*c);
    } else if (*c == '.') {
      if (!pointAfter) {
        pointAfter = digits.size();
      } else {
        if (digits.empty()) ++at;  // a second point with no digit before it is taken
        break;
      }
    } else {
      break;
    }
    ++at;
  }
  bool exponentLetter = false;
  bool exponentNegative = false;
  std::int32_t exponent = 0;
  if (peek() == 'E' || peek() == 'D') {
    exponentLetter = true;
    ++at;
    if (peek() == '+' || peek() == '-') {
      exponentNegative = *peek() == '-';
      ++at;
    }
    while (peek() && isDigit(*peek())) {
      exponent = std::min<std::int32_t>(exponent * 10 + (*peek() - '0'), 32767);
      ++at;
    }
  }
  const int suffix = at < kept.size() ? static_cast<unsigned char>(kept[at]) : -1;

  const bool isInteger = !digits.empty() && !pointAfter && !exponentLetter;
  ScanResult result;
  // A number that is only a sign examines no suffix: the listed field
  // -&H10 gives 0, not a Type mismatch.
  if (signed_ && at == 1) return result;
  result.error =
      suffixError(suffix, isInteger, isInteger && integerWithin(negative, digits, -32768, 32767),
                  isInteger && integerWithin(negative, digits, -2147483648LL, 2147483647LL));
  if (result.error != 0) return result;

  const std::size_t firstNonzero = digits.find_first_not_of('0');
  if (firstNonzero == std::string::npos) return result;  // +0 whatever the sign

  // M: 18 digits from the first nonzero one, cut, filled with zeros.
  std::uint64_t mantissa = 0;
  for (std::size_t i = 0; i < 18; ++i) {
    const std::size_t index = firstNonzero + i;
    mantissa = mantissa * 10 +
               (index < digits.size() ? static_cast<std::uint64_t>(digits[index] - '0') : 0);
  }
  const std::size_t integerDigits = pointAfter.value_or(digits.size());
  const std::int64_t place =
      static_cast<std::int64_t>(integerDigits) - static_cast<std::int64_t>(firstNonzero);
  std::int64_t scale = (exponentNegative ? -exponent : exponent) + place - 18;
  scale = std::max<std::int64_t>(-346, std::min<std::int64_t>(314, scale));

  const ExtendedPrecisionScope precision;
  volatile long double r = static_cast<long double>(mantissa);
  const unsigned magnitude = static_cast<unsigned>(scale < 0 ? -scale : scale);
  const int sign = scale < 0 ? -1 : 1;
  const std::array<unsigned, 3> factors{magnitude % 8, (magnitude / 8 % 8) * 8,
                                        (magnitude / 64) * 64};
  for (unsigned factor : factors) {
    if (factor != 0) r = r * roundedPowerOfTen(sign * static_cast<int>(factor));
  }
  const long double limit = std::ldexp(2.0L - std::ldexp(1.0L, -53), 1023);
  if (r >= limit) {
    result.error = 6;
    return result;
  }
  const volatile double rounded = static_cast<double>(r);
  result.value = negative ? -rounded : rounded;
  return result;
}

ScanResult scanRadix(std::string_view window, unsigned radix) {
  std::size_t at = 0;
  bool negative = false;
  if (at < window.size() && (window[at] == '+' || window[at] == '-')) {
    negative = window[at] == '-';
    ++at;
  }
  std::uint64_t value = 0;
  std::size_t digitCount = 0;
  bool beyond32 = false;
  while (at < window.size()) {
    const char c = upper(window[at]);
    unsigned digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (radix == 16 && c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else {
      break;
    }
    if (digit >= radix) break;
    value = value * radix + digit;
    if (value > 0xFFFFFFFFu) {
      beyond32 = true;
      value &= 0xFFFFFFFFu;
    }
    ++digitCount;
    ++at;
  }
  const int suffix = at < window.size() ? static_cast<unsigned char>(window[at]) : -1;
  ScanResult result;
  result.resultIsFree = beyond32;
  std::int64_t number =
      negative ? -static_cast<std::int64_t>(value) : static_cast<std::int64_t>(value);
  if (!negative && value <= 0xFFFF && suffix != '&' && value >= 0x8000) number -= 0x10000;
  const bool isInteger = digitCount > 0;
  result.error = suffixError(suffix, isInteger, number >= -32768 && number <= 32767,
                             number >= -2147483648LL && number <= 2147483647LL);
  if (result.error == 0) result.value = static_cast<double>(number);
  return result;
}

}  // namespace

long double roundedPowerOfTen(int k) { return powerTable().values.at(tableIndex(k)); }

ScanResult scanNumber(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size() && (text[start] == ' ' || text[start] == '\t' || text[start] == '\n'))
    ++start;
  if (start < text.size() && text[start] == '&') {
    const char next = start + 1 < text.size() ? upper(text[start + 1]) : '\0';
    const bool lettered = start + 1 < text.size() && (next == 'H' || next == 'O');
    const std::size_t begin = start + (lettered ? 2 : 1);
    return scanRadix(text.substr(begin, scanWindow), lettered && next == 'H' ? 16 : 8);
  }
  return scanDecimal(text.substr(start, scanWindow));
}

}  // namespace koveta::reference
