// The value stage of the number scanner, through scanNumber. Results are
// compared by bit pattern. Inexact decimal results are checked against
// references that do not use the scanner: the C library's correctly rounded
// strtod where the nearest Double is meant, and a model of the scaling by
// rounded powers of ten in MPFR at a 64-bit significand where that decides.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

#if KOVETA_HAVE_MPFR
#include <mpfr.h>
#endif

#include "channel_list/number_scanner.h"
#include "failure/run_error_capture.h"

namespace koveta::channel_list {
namespace {

constexpr CallSite site{42};

std::uint64_t bitsOf(Double value) { return std::bit_cast<std::uint64_t>(value); }

std::string describe(Double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%a", value);
  return text;
}

// The scan's result, or the run-time error it raised.
struct Outcome {
  std::optional<Double> value;
  int error = 0;
};

Outcome scan(const std::string& text) {
  Outcome outcome;
  const std::optional<RunError> stop =
      failure::captureRunError([&] { outcome.value = scanNumber(text, site); });
  if (!stop) return outcome;
  EXPECT_EQ(stop->site(), site);
  return {std::nullopt, stop->number()};
}

void expectValue(const std::string& text, Double expected) {
  SCOPED_TRACE("text \"" + text + "\"");
  const Outcome got = scan(text);
  ASSERT_TRUE(got.value.has_value()) << "error " << got.error;
  EXPECT_EQ(bitsOf(*got.value), bitsOf(expected))
      << describe(*got.value) << " instead of " << describe(expected);
}

void expectError(const std::string& text, int error) {
  SCOPED_TRACE("text \"" + text + "\"");
  const Outcome got = scan(text);
  EXPECT_FALSE(got.value.has_value()) << "gave " << (got.value ? describe(*got.value) : "");
  EXPECT_EQ(got.error, error);
}

// The nearest Double to the decimal text.
Double nearest(const char* decimal) { return std::strtod(decimal, nullptr); }

struct ValueCase {
  std::string text;
  Double expected;
};

TEST(ScanNumber, TextsWithoutANumberGiveZero) {
  // +0, never −0: the sign goes only onto a nonzero mantissa.
  for (const char* text : {"", "        ", ".", "-", "+", "E5", "ABC", "--5", "+-5", "-0", "-0.000",
                           "-0E99999", "-.E-5", "..5", "-&H10", "-%", "- %", "$12"}) {
    expectValue(text, 0.0);
  }
}

TEST(ScanNumber, DecimalTexts) {
  const std::vector<ValueCase> cases = {
      {"145500", 145500.0},
      {"  145500", 145500.0},
      {"145 500", 145500.0},
      {"145.5", 145.5},
      {".5", 0.5},
      {"5.", 5.0},
      {"-5", -5.0},
      {"- 5", -5.0},
      {"+5", 5.0},
      {"1E3", 1000.0},
      {"1e3", 1000.0},
      {"1D3", 1000.0},
      {"1d3", 1000.0},
      {"1E+3", 1000.0},
      {"1 E 3", 1000.0},
      {"12E", 12.0},
      {"12EX", 12.0},
      {"12AB", 12.0},
      {"145kHz", 145.0},
      {"1,5", 1.0},
      {"1-2", 1.0},
      {"99999999", 99999999.0},
      {"\t\n5", 5.0},
      {"\r5", 5.0},
      {"0001450.0", 1450.0},
      {"0.00125", nearest("0.00125")},
      {"1E-3", nearest("1e-3")},
      {"1.2.3", nearest("1.2")},
      {"438000", 438000.0},
      {"430000", 430000.0},
      {"-21600", -21600.0},
      // Digits beyond the 18th are cut, not rounded: both stop at the exact
      // midpoint 2^59 + 64 between two Doubles, which ties to even 2^59.
      {"5764607523034235529E-1", 576460752303423488.0},
      {"576460752303423552.9", 576460752303423488.0},
      {"1234567890123456789", 1234567890123456780.0},
      {"1.00000000000000000999", 1.0},
  };
  for (const ValueCase& c : cases) {
    expectValue(c.text, c.expected);
  }
}

TEST(ScanNumber, HexadecimalAndOctalTexts) {
  const std::vector<ValueCase> cases = {
      {"&H10", 16.0},
      {"&h1f", 31.0},
      {"&O17", 15.0},
      {"&o17", 15.0},
      {"&17", 15.0},
      {"&HFFFF", -1.0},
      {"&H8000", -32768.0},
      {"&H7FFF", 32767.0},
      {"&H10000", 65536.0},
      {"&HFFFF&", 65535.0},
      {"&H-10", -16.0},
      {"  &H10", 16.0},
      {"& H10", 0.0},
      {"&H 10", 0.0},
      {"&9", 0.0},
      {"&", 0.0},
      {"&H", 0.0},
      {"&H-", 0.0},
      {"&H-0", 0.0},
      {"&H-FFFF", -65535.0},
      {"&H+FFFF", -1.0},
      {"&177777", -1.0},
      {"&O200000", 65536.0},
      {"&H1G", 1.0},
      {"&H12345678", 305419896.0},
      {"&HFFFFFFFF", 4294967295.0},
      // Beyond 32 bits the value stays at 2^32 − 1.
      {"&H123456789", 4294967295.0},
      {"&HFFFF!", -1.0},
      {"&HFFFF#", -1.0},
  };
  for (const ValueCase& c : cases) {
    expectValue(c.text, c.expected);
  }
}

TEST(ScanNumber, SuffixesThatPass) {
  const std::vector<ValueCase> cases = {
      {"12%", 12.0},
      {"12&", 12.0},
      {"12!", 12.0},
      {"12#", 12.0},
      {"12 %", 12.0},
      {"&HFFFF%", -1.0},
      {"32767%", 32767.0},
      {"-32768%", -32768.0},
      {"-0%", 0.0},
      {"000000000000032767%", 32767.0},
      {"2147483647&", 2147483647.0},
      {"-2147483648&", -2147483648.0},
      {"&H7FFFFFFF&", 2147483647.0},
      {"&H-80000000&", -2147483648.0},
      {"&H-8000%", -32768.0},
      {"&H8000&", 32768.0},
      {"12.5!", 12.5},
      {"1E2#", 100.0},
  };
  for (const ValueCase& c : cases) {
    expectValue(c.text, c.expected);
  }
}

TEST(ScanNumber, SuffixesThatFailWithTypeMismatch) {
  for (const char* text :
       {"12.5%",  "40000%",   "%",           "&H10000%",     "1.5&",         "2E308%",
        "32768%", "-32769%",  "2147483648&", "-2147483649&", "99999999999%", "1E2%",
        "1.%",    ".%",       "-.%",         "E%",           "&%",           "&H%",
        "&H-%",   "&H-8001%", "&H80000000&", "&HFFFFFFFF&",  "\r&H10",       "1E99999&"}) {
    expectError(text, error::typeMismatch);
  }
}

TEST(ScanNumber, RangeOfDoubles) {
  expectValue("1.79E308", nearest("1.79e308"));
  expectValue("-1.79E308", -nearest("1.79e308"));
  expectValue("1E-310", nearest("1e-310"));
  EXPECT_EQ(std::fpclassify(nearest("1e-310")), FP_SUBNORMAL);
  expectValue("1E-400", 0.0);
  expectValue("-1E-400", -0.0);
  expectValue("1E-99999", 0.0);
  for (const char* text : {"1.8E308", "2E308", "1E99999", "-1.8E308", "-2E308", "1E309", "1E400!5",
                           "99999999999999999999E290"}) {
    expectError(text, error::overflow);
  }
}

// Fields of blanks, digits and one point whose value is a Double take a
// shortcut; their value is the exact one, as the nearest Double (strtod) is.
TEST(ScanNumber, PlainFieldsGiveTheirExactValue) {
  char text[16];
  for (int n = 0; n < 1000000; n += 7) {
    std::snprintf(text, sizeof text, "%8d", n);
    expectValue(text, nearest(text));
    std::snprintf(text, sizeof text, "%-8d", n);
    expectValue(text, nearest(text));
  }
  // Multiples of 1/128 written with up to seven decimals: 145612.5, 0.0078125.
  for (int k = 0; k < 4000000; k += 97) {
    std::snprintf(text, sizeof text, "%.7f", k / 128.0);
    std::string field = text;
    field.erase(field.find_last_not_of('0') + 1);
    expectValue(field, nearest(field.c_str()));
  }
  for (const char* field : {"  .5    ", "5.", "00000145", " 1454125", "99999999", "0.0000000"}) {
    expectValue(field, nearest(field));
  }
}

// The shortcut gives exactly what the staged conversion gives, for every
// 8-character text of blanks, points and a few digits: plain fields with and
// without an exact Double value, and near misses (two points, a blank inside
// the number) that must take the staged path.
TEST(ScanNumber, PlainFieldsScanAsTheStagedConversion) {
  constexpr char alphabet[] = {' ', '0', '1', '5', '.'};
  std::string text(8, ' ');
  int compared = 0;
  for (int code = 0; code < 390625; ++code) {
    for (int k = 0, rest = code; k < 8; ++k, rest /= 5) {
      text[static_cast<std::size_t>(k)] = alphabet[rest % 5];
    }
    const Double staged = numberValue(parseNumber(text), site);
    const Outcome got = scan(text);
    ASSERT_TRUE(got.value.has_value()) << text;
    ASSERT_EQ(bitsOf(*got.value), bitsOf(staged))
        << "\"" << text << "\": " << describe(*got.value) << " instead of " << describe(staged);
    ++compared;
  }
  EXPECT_EQ(compared, 390625);
}

// The scaling goes through powers of ten rounded to 64 bits, so these two
// land one unit in the last place away from the nearest Double.
TEST(ScanNumber, RoundedPowersOfTenDecide) {
  expectValue("737E-158", std::nextafter(nearest("7.37e-156"), 0.0));
  expectValue("562E-151", std::nextafter(nearest("5.62e-149"), 1.0));
}

#if KOVETA_HAVE_MPFR

// A model of the decimal scaling: M × T(d0) × T(8·d1) × T(64·d2) with each
// power correctly rounded to 64 bits and each product rounded to 64 bits,
// the overflow limit, then the rounding to a Double (done twice: by MPFR and
// by the hardware's conversion from the 80-bit format where there is one).
class MpfrModel {
 public:
  MpfrModel() {
    mpfr_init2(r_, 64);
    mpfr_init2(power_, 64);
    mpfr_init2(exact_, 1200);  // 10^346 needs 1150 bits
    mpfr_init2(limit_, 64);
    // (2 − 2^−53) × 2^1023 = (2^54 − 1) × 2^970
    mpfr_set_ui_2exp(limit_, 1, 54, MPFR_RNDN);
    mpfr_sub_ui(limit_, limit_, 1, MPFR_RNDN);
    mpfr_mul_2ui(limit_, limit_, 970, MPFR_RNDN);
  }
  ~MpfrModel() { mpfr_clears(r_, power_, exact_, limit_, static_cast<mpfr_ptr>(nullptr)); }
  MpfrModel(const MpfrModel&) = delete;
  MpfrModel& operator=(const MpfrModel&) = delete;

  // The value for M (10^17 ≤ M < 10^18) and the decimal scale e; empty on overflow.
  std::optional<Double> value(bool negative, std::uint64_t m, int e) {
    mpfr_set_uj(r_, m, MPFR_RNDN);  // exact: M < 2^60
    const int magnitude = e < 0 ? -e : e;
    for (int weight : {1, 8, 64}) {
      const int k = (magnitude / weight) % 8 * weight;
      if (k == 0) {
        continue;
      }
      if (e > 0) {
        mpfr_ui_pow_ui(power_, 10, static_cast<unsigned long>(k), MPFR_RNDN);
      } else {
        mpfr_ui_pow_ui(exact_, 10, static_cast<unsigned long>(k), MPFR_RNDN);  // exact
        mpfr_ui_div(power_, 1, exact_, MPFR_RNDN);
      }
      mpfr_mul(r_, r_, power_, MPFR_RNDN);
    }
    if (mpfr_cmp(r_, limit_) >= 0) {
      return std::nullopt;
    }
    Double rounded = mpfr_get_d(r_, MPFR_RNDN);
#if defined(__x86_64__) && LDBL_MANT_DIG == 64
    const Double viaHardware = static_cast<Double>(mpfr_get_ld(r_, MPFR_RNDN));
    EXPECT_EQ(bitsOf(rounded), bitsOf(viaHardware)) << "the two references disagree";
#endif
    return negative ? -rounded : rounded;
  }

 private:
  mpfr_t r_, power_, exact_, limit_;
};

// A decimal number built from its parts, with its M and scale worked out
// from the parts (not from the text).
struct BuiltNumber {
  std::string text;
  bool negative = false;
  std::uint64_t m = 0;
  int scale = 0;
  bool zero = false;
};

// digits: the mantissa digits; point: how many of them stand before the
// point (npos: no point); exponent: the written exponent.
BuiltNumber build(bool negative, const std::string& digits, std::size_t point,
                  std::optional<int> exponent) {
  BuiltNumber n;
  n.negative = negative;
  if (negative) {
    n.text += '-';
  }
  for (std::size_t k = 0; k < digits.size(); ++k) {
    if (k == point) {
      n.text += '.';
    }
    n.text += digits[k];
  }
  if (point == digits.size()) {
    n.text += '.';
  }
  if (exponent) {
    n.text += 'E' + std::to_string(*exponent);
  }
  const std::size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) {
    n.zero = true;
    return n;
  }
  std::string significant = digits.substr(first, 18);
  significant.resize(18, '0');
  n.m = std::stoull(significant);
  // value = 0.d1 d2 ... × 10^p, with d1 the first nonzero digit
  const long long wholeDigits =
      static_cast<long long>(point == std::string::npos ? digits.size() : point);
  const long long p = wholeDigits - static_cast<long long>(first);
  const long long e = exponent.value_or(0) + p - 18;
  n.scale = static_cast<int>(std::clamp<long long>(e, -346, 314));
  return n;
}

TEST(ScanNumberModel, TheModelAgreesWithTheStatedHardCases) {
  // Validates the model itself against the independent statements above.
  MpfrModel model;
  EXPECT_EQ(bitsOf(*model.value(false, 737000000000000000ULL, -158 + 3 - 18)),
            bitsOf(std::nextafter(nearest("7.37e-156"), 0.0)));
  EXPECT_EQ(bitsOf(*model.value(false, 562000000000000000ULL, -151 + 3 - 18)),
            bitsOf(std::nextafter(nearest("5.62e-149"), 1.0)));
}

TEST(ScanNumberModel, RandomDecimalTexts) {
  MpfrModel model;
  std::mt19937_64 random(20240601);
  int overflows = 0;
  int subnormals = 0;
  for (int round = 0; round < 40000; ++round) {
    const std::size_t length = 1 + random() % 24;
    std::string digits;
    for (std::size_t k = 0; k < length; ++k) {
      digits += static_cast<char>('0' + random() % 10);
    }
    const std::size_t point = random() % 3 == 0 ? std::string::npos : random() % (length + 1);
    std::optional<int> exponent;
    if (random() % 4 != 0) {
      exponent = static_cast<int>(random() % 760) - 380;
    }
    const BuiltNumber n = build(random() % 2 == 0, digits, point, exponent);
    SCOPED_TRACE("text \"" + n.text + "\"");
    const Outcome got = scan(n.text);
    if (n.zero) {
      ASSERT_TRUE(got.value.has_value());
      ASSERT_EQ(bitsOf(*got.value), bitsOf(0.0));
      continue;
    }
    const std::optional<Double> expected = model.value(n.negative, n.m, n.scale);
    if (!expected) {
      ++overflows;
      ASSERT_EQ(got.error, error::overflow);
      continue;
    }
    ASSERT_TRUE(got.value.has_value()) << "error " << got.error;
    subnormals += std::fpclassify(*expected) == FP_SUBNORMAL ? 1 : 0;
    ASSERT_EQ(bitsOf(*got.value), bitsOf(*expected))
        << describe(*got.value) << " instead of " << describe(*expected);
  }
  // The sweep reaches both ends of the range.
  EXPECT_GT(overflows, 100);
  EXPECT_GT(subnormals, 100);
}

// Mantissas right at the overflow limit and across the subnormal range,
// where a rounding slip changes the outcome.
TEST(ScanNumberModel, EdgesOfTheRange) {
  MpfrModel model;
  int overflows = 0;
  int finite = 0;
  // M × 10^291 for M from 179769313486231000 on: about ten steps per unit
  // in the last place, across the limit.
  for (std::uint64_t m = 179769313486231000ULL; m < 179769313486232000ULL; ++m) {
    const BuiltNumber n = build(false, std::to_string(m), std::string::npos, 291);
    SCOPED_TRACE("text \"" + n.text + "\"");
    const std::optional<Double> expected = model.value(false, n.m, n.scale);
    const Outcome got = scan(n.text);
    if (expected) {
      ++finite;
      ASSERT_TRUE(got.value.has_value());
      ASSERT_EQ(bitsOf(*got.value), bitsOf(*expected));
    } else {
      ++overflows;
      ASSERT_EQ(got.error, error::overflow);
    }
  }
  EXPECT_GT(overflows, 0);
  EXPECT_GT(finite, 0);

  std::mt19937_64 random(7);
  for (int exponent = -345; exponent <= -290; ++exponent) {
    for (int round = 0; round < 60; ++round) {
      const std::string digits = std::to_string(1 + random() % 999999999999999999ULL);
      const BuiltNumber n = build(round % 2 == 1, digits, 1, exponent);
      SCOPED_TRACE("text \"" + n.text + "\"");
      const std::optional<Double> expected = model.value(n.negative, n.m, n.scale);
      ASSERT_TRUE(expected.has_value());
      const Outcome got = scan(n.text);
      ASSERT_TRUE(got.value.has_value());
      ASSERT_EQ(bitsOf(*got.value), bitsOf(*expected));
    }
  }
}

#else

TEST(ScanNumberModel, NeedsMpfr) { GTEST_SKIP() << "built without MPFR"; }

#endif  // KOVETA_HAVE_MPFR

}  // namespace
}  // namespace koveta::channel_list
