// The model's x87 arithmetic checked against MPFR at exactly 64 bits: two
// independent ways to round every step to a 64-bit significand.
#include <gtest/gtest.h>
#include <mpfr.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "hardware_extended.h"
#include "run_model.h"
#include "scan_model.h"

namespace koveta::reference {
namespace {

class Extended64 {
 public:
  Extended64() { mpfr_init2(value_, 64); }
  ~Extended64() { mpfr_clear(value_); }
  Extended64(const Extended64&) = delete;
  Extended64& operator=(const Extended64&) = delete;
  mpfr_ptr get() { return value_; }

 private:
  mpfr_t value_;
};

class MpfrCross : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!hardwareExtendedAvailable()) GTEST_SKIP() << "no x87 80-bit format";
  }
};

void powerOfTen(mpfr_ptr out, long k) {
  Extended64 exponent;
  mpfr_set_si(exponent.get(), k, MPFR_RNDN);
  mpfr_exp10(out, exponent.get(), MPFR_RNDN);
}

TEST_F(MpfrCross, PowersOfTen) {
  for (int k = -400; k <= 400; ++k) {
    Extended64 power;
    powerOfTen(power.get(), k);
    ASSERT_EQ(mpfr_get_ld(power.get(), MPFR_RNDN), roundedPowerOfTen(k)) << k;
  }
}

// M × T(d0) × T(8 d1) × T(64 d2), each product rounded to 64 bits, then the
// overflow test and the rounding to a Double (subnormal results included).
std::optional<double> decimalByMpfr(std::uint64_t mantissa, int scale) {
  Extended64 r;
  mpfr_set_uj(r.get(), mantissa, MPFR_RNDN);
  const int magnitude = std::abs(scale);
  const int sign = scale < 0 ? -1 : 1;
  for (int factor : {magnitude % 8, magnitude / 8 % 8 * 8, magnitude / 64 * 64}) {
    if (factor == 0) continue;
    Extended64 power;
    powerOfTen(power.get(), static_cast<long>(sign) * factor);
    mpfr_mul(r.get(), r.get(), power.get(), MPFR_RNDN);
  }
  Extended64 limit;
  mpfr_set_ui_2exp(limit.get(), (std::uint64_t{1} << 54) - 1, 1023 - 53, MPFR_RNDN);
  if (mpfr_cmp(r.get(), limit.get()) >= 0) return std::nullopt;
  // mpfr_get_d rounds once, to the precision a subnormal Double has.
  const double result = mpfr_get_d(r.get(), MPFR_RNDN);
  return result;
}

TEST_F(MpfrCross, DecimalValues) {
  std::mt19937_64 random(7351);
  std::uniform_int_distribution<std::uint64_t> mantissas(100000000000000000ull,
                                                         999999999999999999ull);
  std::uniform_int_distribution<int> scales(-346, 314);
  for (int i = 0; i < 300000; ++i) {
    const std::uint64_t mantissa = mantissas(random);
    int scale = scales(random);
    if (i % 3 == 0) scale = -346 + static_cast<int>(random() % 30);  // the subnormal range
    if (i % 3 == 1) scale = 280 + static_cast<int>(random() % 35);   // near the overflow limit
    const std::string text = std::to_string(mantissa) + "E" + std::to_string(scale);
    const ScanResult model = scanNumber(text);
    const std::optional<double> expected = decimalByMpfr(mantissa, scale);
    ASSERT_EQ(model.error == 6, !expected.has_value()) << text;
    if (expected) {
      ASSERT_EQ(std::bit_cast<std::uint64_t>(model.value), std::bit_cast<std::uint64_t>(*expected))
          << text;
    }
  }
}

// The record arithmetic: g, floor(g / 800) stored as a Single, and
// g / 12.5 − coarse × 64 rounded to an integer, all at 64 bits.
TEST_F(MpfrCross, RecordCounts) {
  std::mt19937 random(99);
  for (int i = 0; i < 300000; ++i) {
    float frequency;
    if (i % 2 == 0) {
      frequency = std::bit_cast<float>(static_cast<std::uint32_t>(random()) & 0xFF7FFFFFu);
    } else {
      frequency = static_cast<float>(random() % 200000000) / 4.0f;
    }
    const bool receive = i % 4 < 2;
    Extended64 g, coarse, fine, scratch;
    mpfr_set_flt(g.get(), frequency, MPFR_RNDN);
    if (receive) mpfr_sub_ui(g.get(), g.get(), 21600, MPFR_RNDN);
    mpfr_div_ui(coarse.get(), g.get(), 800, MPFR_RNDN);
    mpfr_floor(coarse.get(), coarse.get());
    const float coarseCount = mpfr_get_flt(coarse.get(), MPFR_RNDN);
    mpfr_set_d(scratch.get(), 12.5, MPFR_RNDN);
    mpfr_div(fine.get(), g.get(), scratch.get(), MPFR_RNDN);
    mpfr_set_flt(scratch.get(), coarseCount, MPFR_RNDN);
    mpfr_mul_ui(scratch.get(), scratch.get(), 64, MPFR_RNDN);
    mpfr_sub(fine.get(), fine.get(), scratch.get(), MPFR_RNDN);
    mpfr_rint(fine.get(), fine.get(), MPFR_RNDN);
    const bool fineFits =
        mpfr_cmp_si(fine.get(), -32768) >= 0 && mpfr_cmp_si(fine.get(), 32767) <= 0;

    const Record record = makeRecord(frequency, receive);
    ASSERT_EQ(record.coarseCount, coarseCount) << frequency;
    ASSERT_EQ(record.fineOverflow, !fineFits) << frequency;
    if (fineFits) {
      ASSERT_EQ(record.fineCount, mpfr_get_si(fine.get(), MPFR_RNDN)) << frequency;
    }
  }
}

}  // namespace
}  // namespace koveta::reference
