// Every entry of the power-of-ten table against 10^k worked out exactly with
// GMP big integers and rounded here, independently of the table's source.

#include "numeric/powers_of_ten.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#if KOVETA_HAVE_MPFR
#include <gmp.h>
#endif

namespace koveta::numeric {
namespace {

std::vector<int> scannerPowers() {
  std::vector<int> powers;
  for (int k = 1; k <= 7; ++k) powers.push_back(k);
  for (int k = 8; k <= 56; k += 8) powers.push_back(k);
  for (int k = 64; k <= 320; k += 64) powers.push_back(k);
  const std::size_t positive = powers.size();
  for (std::size_t i = 0; i < positive; ++i) powers.push_back(-powers[i]);
  return powers;
}

TEST(PowersOfTen, TableHasExactlyTheScannerPowers) {
  EXPECT_EQ(scannerPowers().size(), 38u);
#if GTEST_HAS_EXCEPTIONS  // without exceptions a broken precondition aborts
  for (int k : {0, 9, 15, 57, 63, 65, 72, 256 + 8, 321, 384, -9, -57, -65, -384}) {
    SCOPED_TRACE(k);
    EXPECT_THROW(tenToThe(k), std::out_of_range);
  }
#endif
}

// The decimal scanner's product chain: 18 digits times the powers for the
// octal digits of |E|. The rounded powers, not the exact decimal value,
// decide the last bit.
TEST(PowersOfTen, ScannerChainsRoundThroughTheTable) {
  // 737E-158: E = −173, octal 255.
  const Extended a =
      Extended::fromUnsigned(737000000000000000u) * tenToThe(-5) * tenToThe(-40) * tenToThe(-128);
  EXPECT_EQ(*a.toDouble(), std::nextafter(7.37e-156, 0.0));
  // 562E-151: E = −166, octal 246.
  const Extended b =
      Extended::fromUnsigned(562000000000000000u) * tenToThe(-6) * tenToThe(-32) * tenToThe(-128);
  EXPECT_EQ(*b.toDouble(), std::nextafter(5.62e-149, 1.0));
}

#if KOVETA_HAVE_MPFR

struct Rounded {
  std::int32_t exponent;
  std::uint64_t significand;
};

std::uint64_t low64(const mpz_t value) {
  // The low 64 bits, whatever the width of unsigned long.
  mpz_t part;
  mpz_init(part);
  mpz_fdiv_r_2exp(part, value, 64);
  std::uint64_t result = 0;
  for (int bit = 63; bit >= 0; --bit) {
    result =
        (result << 1) | static_cast<std::uint64_t>(mpz_tstbit(part, static_cast<mp_bitcnt_t>(bit)));
  }
  mpz_clear(part);
  return result;
}

// q + 1 with the carry out of 64 bits folded into the exponent.
void roundUp(Rounded& r) {
  if (++r.significand == 0) {
    r.significand = std::uint64_t{1} << 63;
    ++r.exponent;
  }
}

// 10^k rounded to nearest, ties to even, as significand × 2^(exponent − 63).
Rounded exactPowerOfTen(int k) {
  const unsigned long magnitude = static_cast<unsigned long>(k < 0 ? -k : k);
  mpz_t power, quotient, remainder, twice;
  mpz_inits(power, quotient, remainder, twice, nullptr);
  mpz_ui_pow_ui(power, 10, magnitude);
  const auto length = static_cast<std::int32_t>(mpz_sizeinbase(power, 2));
  Rounded r{};
  int comparison = 0;  // of the rest against half a unit in the last place
  if (k > 0) {
    r.exponent = length - 1;
    if (length <= 64) {
      mpz_mul_2exp(quotient, power, static_cast<mp_bitcnt_t>(64 - length));
      r.significand = low64(quotient);
    } else {
      const auto shift = static_cast<mp_bitcnt_t>(length - 64);
      mpz_fdiv_q_2exp(quotient, power, shift);
      mpz_fdiv_r_2exp(remainder, power, shift);
      mpz_mul_2exp(remainder, remainder, 1);
      mpz_set_ui(twice, 1);
      mpz_mul_2exp(twice, twice, shift);
      comparison = mpz_cmp(remainder, twice);
      r.significand = low64(quotient);
    }
  } else {
    // 2^(length + 63) / 10^|k| lies in (2^63, 2^64).
    mpz_set_ui(twice, 1);
    mpz_mul_2exp(twice, twice, static_cast<mp_bitcnt_t>(length) + 63);
    mpz_fdiv_qr(quotient, remainder, twice, power);
    mpz_mul_2exp(remainder, remainder, 1);
    comparison = mpz_cmp(remainder, power);
    r.exponent = -length;
    r.significand = low64(quotient);
    EXPECT_EQ(mpz_sizeinbase(quotient, 2), 64u);
  }
  if (comparison > 0 || (comparison == 0 && (r.significand & 1) != 0)) roundUp(r);
  mpz_clears(power, quotient, remainder, twice, nullptr);
  return r;
}

TEST(PowersOfTen, EveryEntryIsTheCorrectlyRoundedPower) {
  for (int k : scannerPowers()) {
    SCOPED_TRACE("10^" + std::to_string(k));
    const Rounded expected = exactPowerOfTen(k);
    const Extended actual = tenToThe(k);
    EXPECT_FALSE(actual.negative());
    EXPECT_EQ(actual.exponent(), expected.exponent);
    EXPECT_EQ(actual.significand(), expected.significand);
  }
}

TEST(PowersOfTen, NegativePowersAreNotReciprocalsOfThePositiveOnes) {
  // For some entries 1 / T(k) rounds differently from 10^−k; the table must
  // hold the latter. At least one such k exists among the scanner's powers.
  int differing = 0;
  for (int k : scannerPowers()) {
    if (k < 0) continue;
    const Extended reciprocal = Extended::fromUnsigned(1) / tenToThe(k);
    if (reciprocal.significand() != tenToThe(-k).significand()) ++differing;
  }
  EXPECT_GT(differing, 0);
}

#else

TEST(PowersOfTen, EveryEntryIsTheCorrectlyRoundedPower) {
  GTEST_SKIP() << "GMP is not available: no exact reference for the table";
}

#endif

}  // namespace
}  // namespace koveta::numeric
