#include "listing/number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "single_text_reference.h"

namespace koveta::listing {
namespace {

using testing::exactDigits;
using testing::referenceSingleText;

std::uint32_t bitsOf(float value) { return std::bit_cast<std::uint32_t>(value); }
float singleOf(std::uint32_t bits) { return std::bit_cast<float>(bits); }
bool isFinite(std::uint32_t bits) { return ((bits >> 23) & 0xFF) != 0xFF; }

// ---------------------------------------------------------------- Integers

TEST(FormatInteger, SignPositionAndDigits) {
  struct Case {
    std::int32_t value;
    const char* text;
  };
  const Case cases[] = {
      {0, " 0"},
      {8, " 8"},
      {-1, "-1"},
      {-11, "-11"},
      {60, " 60"},
      {32767, " 32767"},
      {-32768, "-32768"},
      {1000000, " 1000000"},
      {std::numeric_limits<std::int32_t>::max(), " 2147483647"},
      {std::numeric_limits<std::int32_t>::min(), "-2147483648"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(formatInteger(c.value), c.text);
  }
}

TEST(FormatInteger, EveryIntegerAgainstItsDecimalDigits) {
  for (std::int32_t v = -32768; v <= 32767; ++v) {
    const std::int64_t magnitude = v < 0 ? -std::int64_t{v} : v;
    const std::string expected = (v < 0 ? '-' : ' ') + std::to_string(magnitude);
    ASSERT_EQ(formatInteger(v), expected) << v;
  }
}

// ----------------------------------------------------------------- Singles

struct SingleCase {
  float value;
  const char* text;
};

// The value table of the listing's number forms, then cases that tell the
// rounding rule apart from round-half-even and from rounding a shorter
// approximation, and the ends of the Single range.
const SingleCase singleCases[] = {
    {0.0f, " 0"},
    {-0.0f, " 0"},
    {8.0f, " 8"},
    {154.0f, " 154"},
    {-27.0f, "-27"},
    {9999999.0f, " 9999999"},
    {1234567.5f, " 1234568"},
    {10000000.0f, " 1E+07"},
    {12.5f, " 12.5"},
    {0.5f, " .5"},
    {0.0000001f, " .0000001"},
    {0.00000012f, " 1.2E-07"},
    {0.01234567f, " 1.234567E-02"},
    {-0.000123f, "-.000123"},
    {123456789.0f, " 1.234568E+08"},
    {16777216.0f, " 1.677722E+07"},
    {12500000.0f, " 1.25E+07"},
    // Exact ties: the eighth digit is 5 followed by nothing; always up.
    {1234568.5f, " 1234569"},
    {12345665.0f, " 1.234567E+07"},
    {16777215.0f, " 1.677722E+07"},
    {0.00048828125f, " 4.882813E-04"},  // 2^-11
    {-2.5f, "-2.5"},
    // A carry through every digit moves the point.
    {9999999.5f, " 1E+07"},          // the Single nearest is 10000000
    {99999995.0f, " 9.999999E+07"},  // the Single nearest is 99999992
    {0.000001f, " .000001"},         // 9.99999997e-7: the carry brings it into fixed form
    // Fixed form to its limits, then exponent form.
    {1234567.0f, " 1234567"},
    {12345670.0f, " 1.234567E+07"},
    {0.1234567f, " .1234567"},
    {0.0000015f, " .0000015"},
    {0.00000015f, " 1.5E-07"},
    {1.0f, " 1"},
    {100.0f, " 100"},
    {0.1f, " .1"},
    {-123456.7f, "-123456.7"},
    {1e-10f, " 1E-10"},
    // The ends of the range.
    {std::numeric_limits<float>::max(), " 3.402823E+38"},
    {-std::numeric_limits<float>::max(), "-3.402823E+38"},
    {std::numeric_limits<float>::min(), " 1.175494E-38"},
    {std::numeric_limits<float>::denorm_min(), " 1.401298E-45"},
    {-std::numeric_limits<float>::denorm_min(), "-1.401298E-45"},
};

TEST(FormatSingle, ValueTable) {
  for (const SingleCase& c : singleCases) {
    SCOPED_TRACE(testing::exactDigits(bitsOf(c.value)).digits);
    EXPECT_EQ(formatSingle(c.value), c.text);
  }
}

// The reference itself on the same table, so that a disagreement in the
// property tests below points at the product and not at the reference.
TEST(FormatSingle, ReferenceAgreesWithValueTable) {
  for (const SingleCase& c : singleCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(referenceSingleText(bitsOf(c.value)), c.text);
  }
}

// Whole numbers below 10^7 take the integer-digit shortcut; they must give
// the reference's text, as the exact expansion gives it: every one below
// 2^17, a stride up to 10^7 and the numbers around it, both signs, and the
// halves beside them, which take the expansion.
TEST(FormatSingle, SmallWholeNumberShortcutAgreesWithTheReference) {
  int failures = 0;
  const auto check = [&](float value) {
    const std::string expected = referenceSingleText(bitsOf(value));
    if (formatSingle(value) != expected && failures++ < 10) {
      ADD_FAILURE() << "bits " << std::hex << bitsOf(value) << ": got '" << formatSingle(value)
                    << "', expected '" << expected << "'";
    }
  };
  for (int n = 0; n < 131072; ++n) {
    check(static_cast<float>(n));
    check(-static_cast<float>(n));
    check(static_cast<float>(n) + 0.5f);
  }
  for (int n = 131072; n < 10000100; n += 97) {
    check(static_cast<float>(n));
    check(-static_cast<float>(n));
  }
  for (int n = 9999990; n <= 10000010; ++n) check(static_cast<float>(n));
  EXPECT_EQ(failures, 0);
}

// Compares formatSingle with the reference on every pattern the source
// gives; reports the seed and the first few differences.
class SingleProperty : public ::testing::Test {
 protected:
  void SetUp() override {
    seed_ = 20240611;
    if (const char* text = std::getenv("LISTING_TEST_SEED"))
      seed_ = std::strtoull(text, nullptr, 0);
    engine_.seed(seed_);
  }

  void check(std::uint32_t bits) {
    if (!isFinite(bits)) return;
    ++checked_;
    const std::string got = formatSingle(singleOf(bits));
    const std::string expected = referenceSingleText(bits);
    if (got != expected && failures_++ < 10) {
      ADD_FAILURE() << "seed " << seed_ << " (set LISTING_TEST_SEED to repeat), bits " << std::hex
                    << bits << ": got '" << got << "', expected '" << expected << "'";
    }
  }

  // The pattern and its neighbours up to distance ulps on the same side of 0.
  void checkAround(std::uint32_t bits, std::uint32_t ulps) {
    const std::uint32_t sign = bits & 0x80000000u;
    const std::uint32_t magnitude = bits & 0x7FFFFFFFu;
    const std::uint32_t low = magnitude > ulps ? magnitude - ulps : 0;
    const std::uint32_t high = magnitude + ulps < 0x7F800000u ? magnitude + ulps : 0x7F7FFFFFu;
    for (std::uint32_t m = low; m <= high; ++m) check(sign | m);
  }

  void TearDown() override {
    EXPECT_EQ(failures_, 0u) << "seed " << seed_;
    RecordProperty("checked", std::to_string(checked_));
  }

  std::uint64_t seed_ = 0;
  std::mt19937_64 engine_;
  std::uint64_t checked_ = 0;
  std::uint64_t failures_ = 0;
};

TEST_F(SingleProperty, UniformBitPatterns) {
  for (int i = 0; i < 1500000; ++i) check(static_cast<std::uint32_t>(engine_()));
}

TEST_F(SingleProperty, EveryExponentAndSubnormals) {
  std::uniform_int_distribution<std::uint32_t> fraction(0, 0x7FFFFF);
  for (std::uint32_t exponent = 0; exponent < 255; ++exponent) {
    const int draws = exponent == 0 ? 200000 : 2000;
    for (int i = 0; i < draws; ++i) {
      const std::uint32_t sign = static_cast<std::uint32_t>(engine_() & 1) << 31;
      check(sign | exponent << 23 | fraction(engine_));
    }
    check(exponent << 23);
    check(exponent << 23 | 0x7FFFFF);
  }
  checkAround(0, 5000);  // the smallest subnormals
}

// Every Single whose expansion ends with its eighth digit, a 5: m × 2^-k
// with m odd and m × 5^k of eight digits (k = 0 to 11).
TEST_F(SingleProperty, ExactTiesAtTheEighthDigit) {
  std::uniform_int_distribution<int> pickK(0, 11);
  int found = 0;
  while (found < 300000) {
    const int k = pickK(engine_);
    std::uint64_t fiveToK = 1;
    for (int i = 0; i < k; ++i) fiveToK *= 5;
    const std::uint64_t lowM = (10000000 + fiveToK - 1) / fiveToK;
    const std::uint64_t highM = std::min<std::uint64_t>((100000000 - 1) / fiveToK, (1u << 24) - 1);
    if (lowM > highM) continue;
    std::uint64_t m = std::uniform_int_distribution<std::uint64_t>(lowM, highM)(engine_) | 1;
    if (m > highM) m -= 2;
    if (m < lowM || (k == 0 && m % 5 != 0)) continue;
    const float value = std::ldexp(static_cast<float>(m), -k);
    const std::uint32_t bits = bitsOf(value) | static_cast<std::uint32_t>(engine_() & 1) << 31;
    const auto exact = exactDigits(bits);
    ASSERT_EQ(exact.digits.size(), 8u) << m << " * 2^-" << k;
    ASSERT_EQ(exact.digits[7], '5') << m << " * 2^-" << k;
    check(bits);
    ++found;
  }
}

// Around every power of ten and around every value that rounds up to one
// (9.9999995 × 10^q), where the carry gives a new leading digit and may
// switch between fixed and exponent form.
TEST_F(SingleProperty, AroundPowersOfTen) {
  for (int q = -46; q <= 38; ++q) {
    for (const char* mantissa : {"1", "9.9999995", "9.999999", "1.0000005"}) {
      const std::string text = std::string(mantissa) + "e" + std::to_string(q);
      const float value = std::strtof(text.c_str(), nullptr);
      if (!std::isfinite(value)) continue;
      checkAround(bitsOf(value), 300);
      checkAround(bitsOf(-value), 20);
    }
  }
}

// Around random rounding boundaries d1…d7 5 × 10^q in every decade.
TEST_F(SingleProperty, AroundRoundingBoundaries) {
  std::uniform_int_distribution<std::uint32_t> prefix(1000000, 9999999);
  std::uniform_int_distribution<int> decade(-45, 38);
  for (int i = 0; i < 40000; ++i) {
    const std::string text =
        std::to_string(prefix(engine_)) + "5e" + std::to_string(decade(engine_) - 7);
    const float value = std::strtof(text.c_str(), nullptr);
    if (!std::isfinite(value)) continue;
    checkAround(bitsOf(value), 10);
  }
}

// Whole numbers as the run prints them: counts and image offsets.
TEST_F(SingleProperty, WholeNumbers) {
  for (std::int32_t v = -70000; v <= 70000; ++v) check(bitsOf(static_cast<float>(v)));
  std::uniform_int_distribution<std::int32_t> wide(-(1 << 24), 1 << 24);
  for (int i = 0; i < 200000; ++i) check(bitsOf(static_cast<float>(wide(engine_))));
  for (std::uint32_t lines = 0; lines < 2100000; lines += 7)
    check(bitsOf(static_cast<float>(lines * 8)));
}

}  // namespace
}  // namespace koveta::listing
