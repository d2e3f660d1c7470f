#include "channel_list/number_scanner.h"

#include <algorithm>
#include <cstdint>

#include "base/ascii.h"
#include "numeric/extended.h"
#include "numeric/powers_of_ten.h"

namespace koveta::channel_list {

namespace {

constexpr bool isDecimalDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool isSign(char c) { return c == '+' || c == '-'; }

// Blanks a decimal number ignores wherever they stand.
constexpr bool isIgnoredInDecimal(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
// Blanks skipped before any number; CR is not among them.
constexpr bool isLeadingBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

bool isDigitOf(NumberKind kind, char c) {
  if (kind == NumberKind::octal) {
    return c >= '0' && c <= '7';
  }
  const char upper = asciiUpper(c);
  return isDecimalDigit(c) || (upper >= 'A' && upper <= 'F');
}

constexpr std::int32_t exponentCap = 32767;

// Reads the characters of a decimal number from the window; begin is the
// window's index in the whole text.
void parseDecimal(std::string_view window, std::size_t begin, NumberSyntax& syntax) {
  std::size_t i = 0;
  // The next character that is not ignored, upper-cased; none at the end.
  auto peek = [&]() -> std::optional<char> {
    while (i < window.size() && isIgnoredInDecimal(window[i])) {
      ++i;
    }
    if (i == window.size()) {
      return std::nullopt;
    }
    return asciiUpper(window[i]);
  };

  std::optional<char> c = peek();
  if (c && isSign(*c)) {
    syntax.hasSign = true;
    syntax.negative = *c == '-';
    ++i;
  }

  // Mantissa: digits with at most one point. A second point ends it; it is
  // taken only when no digit stood before it.
  for (c = peek(); c; c = peek()) {
    if (isDecimalDigit(*c)) {
      syntax.digits.push_back(*c);
      if (!syntax.hasPoint) {
        ++syntax.digitsBeforePoint;
      }
      ++i;
    } else if (*c == '.' && !syntax.hasPoint) {
      syntax.hasPoint = true;
      ++i;
    } else {
      if (*c == '.' && syntax.digits.empty()) {
        ++i;
      }
      break;
    }
  }

  // Exponent: the letter is always taken; no digits mean 0.
  c = peek();
  if (c && (*c == 'E' || *c == 'D')) {
    syntax.hasExponentLetter = true;
    ++i;
    c = peek();
    if (c && isSign(*c)) {
      syntax.exponentNegative = *c == '-';
      ++i;
    }
    for (c = peek(); c && isDecimalDigit(*c); c = peek()) {
      const std::int32_t grown = syntax.exponentMagnitude * 10 + (*c - '0');
      syntax.exponentMagnitude = std::min(grown, exponentCap);
      ++i;
    }
  }

  c = peek();
  syntax.stop = begin + i;
  const bool onlySign =
      syntax.hasSign && syntax.digits.empty() && !syntax.hasPoint && !syntax.hasExponentLetter;
  if (!onlySign && c) {
    syntax.suffix = window[i];
  }
}

void parseHexOrOctal(std::string_view window, std::size_t begin, NumberSyntax& syntax) {
  std::size_t i = 0;
  if (i < window.size() && isSign(window[i])) {
    syntax.hasSign = true;
    syntax.negative = window[i] == '-';
    ++i;
  }
  while (i < window.size() && isDigitOf(syntax.kind, window[i])) {
    syntax.digits.push_back(window[i]);
    ++i;
  }
  syntax.stop = begin + i;
  if (i < window.size()) {
    syntax.suffix = window[i];
  }
}

// --- Suffix check.

// The exact integer of sign and decimal digits, when it lies in [low, high].
bool decimalIntegerWithin(const NumberSyntax& syntax, std::int64_t low, std::int64_t high) {
  const std::size_t first = syntax.digits.find_first_not_of('0');
  if (first == std::string::npos) {
    return low <= 0 && 0 <= high;
  }
  if (syntax.digits.size() - first > 10) {
    return false;  // at least 10^10, beyond every range checked here
  }
  std::int64_t value = 0;
  for (std::size_t k = first; k < syntax.digits.size(); ++k) {
    value = value * 10 + (syntax.digits[k] - '0');
  }
  if (syntax.negative) {
    value = -value;
  }
  return low <= value && value <= high;
}

struct SuffixRange {
  std::int64_t low;
  std::int64_t high;
};

std::optional<SuffixRange> rangeOfSuffix(const std::optional<char>& suffix) {
  if (suffix == '%') {
    return SuffixRange{-32768, 32767};
  }
  if (suffix == '&') {
    return SuffixRange{-2147483648LL, 2147483647LL};
  }
  return std::nullopt;  // "!", "#", anything else or nothing: no check
}

// --- Decimal value.

constexpr int significantDigits = 18;
constexpr int smallestScale = -346;
constexpr int largestScale = 314;

// The largest Double plus half a unit in its last place, (2 − 2^−53) × 2^1023:
// the top 54 of 64 significand bits set.
numeric::Extended overflowLimit() {
  return numeric::Extended::fromParts(false, 1023, 0xFFFF'FFFF'FFFF'FC00ULL);
}

Double decimalValue(const NumberSyntax& syntax, CallSite site) {
  const std::string& digits = syntax.digits;
  const std::size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) {
    return 0.0;  // no nonzero digit: +0 whatever the sign and exponent
  }

  // M: the first 18 significant digits, cut and filled up with zeros.
  std::uint64_t m = 0;
  for (int k = 0; k < significantDigits; ++k) {
    const std::size_t index = first + static_cast<std::size_t>(k);
    m = m * 10 + (index < digits.size() ? static_cast<std::uint64_t>(digits[index] - '0') : 0);
  }

  // The mantissa is 0.d1 d2 ... × 10^p.
  const auto before = static_cast<std::int64_t>(syntax.digitsBeforePoint);
  const auto place = static_cast<std::int64_t>(first);
  const std::int64_t p = place < before ? before - place : -(place - before);
  const std::int64_t x =
      syntax.exponentNegative ? -std::int64_t{syntax.exponentMagnitude} : syntax.exponentMagnitude;
  const std::int64_t scale =
      std::clamp<std::int64_t>(x + p - significantDigits, smallestScale, largestScale);

  // r = M × T(d0) × T(8·d1) × T(64·d2), each product rounded to 64 bits.
  numeric::Extended r = numeric::Extended::fromUnsigned(m);
  const int magnitude = static_cast<int>(scale < 0 ? -scale : scale);
  const int direction = scale < 0 ? -1 : 1;
  for (int weight = 1; weight <= 64; weight *= 8) {
    const int digit = (magnitude / weight) % 8;
    if (digit != 0) {
      r = r * numeric::tenToThe(direction * digit * weight);
    }
  }

  if (r >= overflowLimit()) {
    raiseRunError(error::overflow, site);
  }
  const std::optional<Double> rounded = r.toDouble();
  if (!rounded) {
    raiseRunError(error::overflow, site);
  }
  // The sign goes onto the rounded magnitude, so a tiny negative gives −0.
  return syntax.negative ? -*rounded : *rounded;
}

// --- Hexadecimal and octal value.

// Digits beyond 32 bits cannot occur in an 8-character field; the value
// then stays at 2^32 − 1 rather than wrapping to a plausible small number.
constexpr std::uint64_t radixValueCap = 0xFFFF'FFFFULL;

std::uint64_t radixValue(const NumberSyntax& syntax) {
  const std::uint64_t base = syntax.kind == NumberKind::octal ? 8 : 16;
  std::uint64_t n = 0;
  for (const char c : syntax.digits) {
    const char upper = asciiUpper(c);
    const std::uint64_t digit = isDecimalDigit(upper)
                                    ? static_cast<std::uint64_t>(upper - '0')
                                    : static_cast<std::uint64_t>(upper - 'A' + 10);
    n = std::min(n * base + digit, radixValueCap);
  }
  return n;
}

// Sign and digits, with the 16-bit reading unless "-" or the "&" suffix
// rules it out.
std::int64_t hexOrOctalInteger(const NumberSyntax& syntax) {
  const auto n = static_cast<std::int64_t>(radixValue(syntax));
  if (syntax.negative) {
    return -n;
  }
  if (n <= 0xFFFF && syntax.suffix != '&' && n >= 0x8000) {
    return n - 0x10000;
  }
  return n;
}

// --- Plain fields.

// The value of a text that is blanks, decimal digits with at most one point,
// and blanks (a channel list's usual "  145500" or "145612.5"), when that
// value is exactly a Double: none otherwise. The staged conversion gives
// this Double for such a text: its result is the value times 1 + e with
// |e| < 2^-61 (the digits are exact, and at most four roundings to 64 bits
// follow), much closer than the 2^-54 at which rounding to a Double could
// move it to another Double. A fast path beside the staged conversion
// (docs/performance.md lists it).
std::optional<Double> plainDecimalShortcut(std::string_view text) {
  if (text.size() > maxNumberLength) return std::nullopt;
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  std::uint64_t whole = 0;
  int wholeDigits = 0;
  for (; i < text.size() && isDecimalDigit(text[i]); ++i, ++wholeDigits) {
    whole = whole * 10 + static_cast<std::uint64_t>(text[i] - '0');
  }
  std::uint64_t fraction = 0;
  int fractionDigits = 0;
  if (i < text.size() && text[i] == '.') {
    for (++i; i < text.size() && isDecimalDigit(text[i]); ++i, ++fractionDigits) {
      fraction = fraction * 10 + static_cast<std::uint64_t>(text[i] - '0');
    }
  }
  while (i < text.size() && text[i] == ' ') ++i;
  constexpr int mostWholeDigits = 9;
  constexpr int mostFractionDigits = 7;
  if (i != text.size() || wholeDigits + fractionDigits == 0 || wholeDigits > mostWholeDigits ||
      fractionDigits > mostFractionDigits) {
    return std::nullopt;
  }
  // fraction / 10^j is a binary fraction only when 5^j divides fraction; it
  // is then (fraction / 5^j) / 2^j.
  std::uint64_t fivePower = 1;
  for (int k = 0; k < fractionDigits; ++k) fivePower *= 5;
  if (fraction % fivePower != 0) return std::nullopt;
  // Below 2^30 · 2^7: exact as a Double, and so is the scaling by 2^-j, a
  // product with a power of two.
  static constexpr Double twoToMinus[mostFractionDigits + 1] = {
      1.0, 0.5, 0.25, 0.125, 0.0625, 0.03125, 0.015625, 0.0078125};
  const std::uint64_t scaled = (whole << fractionDigits) + fraction / fivePower;
  return static_cast<Double>(scaled) * twoToMinus[fractionDigits];
}

}  // namespace

NumberSyntax parseNumber(std::string_view text) {
  NumberSyntax syntax;
  std::size_t begin = 0;
  while (begin < text.size() && isLeadingBlank(text[begin])) {
    ++begin;
  }
  if (begin < text.size() && text[begin] == '&') {
    const char next = begin + 1 < text.size() ? asciiUpper(text[begin + 1]) : '\0';
    if (next == 'H') {
      syntax.kind = NumberKind::hexadecimal;
      begin += 2;
    } else {
      syntax.kind = NumberKind::octal;
      begin += next == 'O' ? 2 : 1;
    }
  }
  const std::string_view window = text.substr(begin, maxNumberLength);
  if (syntax.kind == NumberKind::decimal) {
    parseDecimal(window, begin, syntax);
  } else {
    parseHexOrOctal(window, begin, syntax);
  }
  return syntax;
}

Double numberValue(const NumberSyntax& syntax, CallSite site) {
  const bool decimal = syntax.kind == NumberKind::decimal;
  if (const std::optional<SuffixRange> range = rangeOfSuffix(syntax.suffix)) {
    const bool isInteger =
        !syntax.digits.empty() && (!decimal || (!syntax.hasPoint && !syntax.hasExponentLetter));
    bool fits = false;
    if (isInteger && decimal) {
      fits = decimalIntegerWithin(syntax, range->low, range->high);
    } else if (isInteger) {
      const std::int64_t value = hexOrOctalInteger(syntax);
      fits = range->low <= value && value <= range->high;
    }
    if (!fits) {
      raiseRunError(error::typeMismatch, site);
    }
  }
  if (decimal) {
    return decimalValue(syntax, site);
  }
  // |value| < 2^33: exact as a Double.
  return static_cast<Double>(hexOrOctalInteger(syntax));
}

Double scanNumber(std::string_view text, CallSite site) {
  if (const std::optional<Double> plain = plainDecimalShortcut(text)) return *plain;
  return numberValue(parseNumber(text), site);
}

}  // namespace koveta::channel_list
