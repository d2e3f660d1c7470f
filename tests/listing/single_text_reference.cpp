#include "single_text_reference.h"

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace koveta::listing::testing {

namespace {

// A Single's exact expansion has at most 112 significant digits (m × 5^149
// with m < 2^24); printing 121 leaves nine that must come out as zeros.
constexpr int printedDecimals = 120;
constexpr int maxExactDigits = 112;

[[noreturn]] void fail(const char* what, std::uint32_t bits, const char* text) {
  std::fprintf(stderr, "reference failure (%s) for bits %08x: %s\n", what,
               static_cast<unsigned>(bits), text);
  std::abort();
}

std::uint64_t powerMod(std::uint64_t base, int exponent, std::uint64_t modulus) {
  std::uint64_t result = 1;
  for (base %= modulus; exponent > 0; exponent >>= 1) {
    if (exponent & 1) result = result * base % modulus;
    base = base * base % modulus;
  }
  return result;
}

// Proves, modulo two primes, that digits × 10^scale equals m × 2^e, the
// value of the bits: a C library that prints fewer exact digits than asked
// (and pads with zeros) fails here.
bool digitsMatchValue(const std::string& digits, int scale, std::uint32_t magnitudeBits) {
  const auto biased = static_cast<int>(magnitudeBits >> 23);
  std::uint64_t m = magnitudeBits & 0x7FFFFF;
  int e = -149;
  if (biased != 0) {
    m |= 0x800000;
    e = biased - 150;
  }
  for (const std::uint64_t prime : {2147483647ull, 1000000007ull}) {
    std::uint64_t d = 0;
    for (const char c : digits) d = (d * 10 + static_cast<std::uint64_t>(c - '0')) % prime;
    std::uint64_t left = 0;
    std::uint64_t right = 0;
    if (e >= 0) {  // a whole number: digits × 10^scale = m × 2^e
      if (scale < 0) return false;
      left = d * powerMod(10, scale, prime) % prime;
      right = m % prime * powerMod(2, e, prime) % prime;
    } else {  // digits × 10^(scale − e) = m × 5^−e
      if (scale < e) return false;
      left = d * powerMod(10, scale - e, prime) % prime;
      right = m % prime * powerMod(5, -e, prime) % prime;
    }
    if (left != right) return false;
  }
  return true;
}

}  // namespace

ExactDigits exactDigits(std::uint32_t bits) {
  const std::uint32_t magnitudeBits = bits & 0x7FFFFFFFu;
  if (magnitudeBits == 0) return {};
  // float to double is exact, and so is the C library's printing of a
  // double at this many digits.
  const double magnitude = std::bit_cast<float>(magnitudeBits);
  char text[200];
  const int length = std::snprintf(text, sizeof text, "%.*e", printedDecimals, magnitude);
  if (length <= 0 || length >= static_cast<int>(sizeof text)) fail("length", bits, "");
  // d.ddd…e±XX
  if (text[1] != '.' || text[2 + printedDecimals] != 'e') fail("shape", bits, text);
  std::string digits;
  digits += text[0];
  digits.append(text + 2, printedDecimals);
  for (std::size_t i = maxExactDigits; i < digits.size(); ++i) {
    if (digits[i] != '0') fail("digits beyond the exact expansion", bits, text);
  }
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
  if (digits.empty() || digits[0] == '0') fail("leading digit", bits, text);
  ExactDigits result;
  result.digits = digits;
  result.exponent = std::atoi(text + 3 + printedDecimals);
  const int scale = result.exponent - static_cast<int>(digits.size() - 1);
  if (!digitsMatchValue(digits, scale, magnitudeBits))
    fail("digits differ from the exact value", bits, text);
  return result;
}

std::string referenceSingleText(std::uint32_t bits) {
  const bool negative = (bits >> 31) != 0;
  const ExactDigits exact = exactDigits(bits);
  if (exact.digits.empty()) return " 0";

  // Seven digits as a whole number, plus the eighth deciding the rounding.
  std::string padded = exact.digits;
  padded.resize(8, '0');
  std::uint32_t kept =
      static_cast<std::uint32_t>(std::strtoul(padded.substr(0, 7).c_str(), nullptr, 10));
  int exponent = exact.exponent;
  if (padded[7] >= '5') ++kept;
  if (kept == 10000000) {
    kept = 1000000;
    ++exponent;
  }
  std::string digits = std::to_string(kept);
  while (digits.back() == '0') digits.pop_back();
  const int n = static_cast<int>(digits.size());

  // The power of ten of the last digit.
  const int lowest = exponent - (n - 1);
  std::string body;
  const bool fixed = exponent <= 6 && lowest >= -7;
  if (fixed) {
    // Each position from the highest needed down to the lowest needed, a
    // point between the units and the tenths; no 0 is written before a point.
    auto digitAt = [&](int power) {
      const int index = exponent - power;
      return index >= 0 && index < n ? digits[static_cast<std::size_t>(index)] : '0';
    };
    for (int power = exponent; power >= 0; --power) body += digitAt(power);
    if (lowest < 0) {
      body += '.';
      for (int power = -1; power >= lowest; --power) body += digitAt(power);
    }
  } else {
    body = digits.substr(0, 1);
    if (n > 1) body += '.' + digits.substr(1);
    char tail[16];
    std::snprintf(tail, sizeof tail, "E%c%02d", exponent < 0 ? '-' : '+',
                  exponent < 0 ? -exponent : exponent);
    body += tail;
  }
  return (negative ? "-" : " ") + body;
}

}  // namespace koveta::listing::testing
