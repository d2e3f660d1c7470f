// The count arithmetic alone: frequencies to counts to record values, the
// rounding of every step and the site of every overflow.
#include "conversion/counts.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <ostream>
#include <random>

#include "base/call_sites.h"
#include "base/run_error.h"
#include "failure/run_error_capture.h"
#include "hardware_extended.h"
#include "numeric/extended.h"
#include "run_model.h"

namespace koveta::conversion {
namespace {

using numeric::Extended;
using Values = std::array<Integer, 8>;

enum class Side : std::uint8_t { receive, transmit };

Counts countsFor(Side side, Single frequency) {
  return side == Side::receive ? receiveCounts(frequency) : transmitCounts(frequency);
}

struct CountsCase {
  const char* name;
  Side side;
  Single frequency;
  Counts counts;
  Values values;
  // The low byte of each value: what stays in the image once the next write
  // has overwritten the high byte.
  std::array<std::uint8_t, 8> bytes;
  friend void PrintTo(const CountsCase& c, std::ostream* os) { *os << c.name; }
};

class FrequencyToRecord : public testing::TestWithParam<CountsCase> {};

TEST_P(FrequencyToRecord, GivesTheCountsValuesAndBytes) {
  const CountsCase& c = GetParam();
  const Counts counts = countsFor(c.side, c.frequency);
  EXPECT_EQ(counts.coarse, c.counts.coarse);
  EXPECT_EQ(counts.fine, c.counts.fine);
  const Values values = recordValues(counts);
  EXPECT_EQ(values, c.values);
  std::array<std::uint8_t, 8> bytes{};
  for (std::size_t i = 0; i < values.size(); ++i) {
    bytes[i] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(values[i]) & 0xFFu);
  }
  EXPECT_EQ(bytes, c.bytes);
}

// Worked by hand: g = receive − 21600 (transmit as is), coarse = floor(g /
// 800) rounded to a Single, fine = g / 12.5 − 64 × coarse rounded to even.
INSTANTIATE_TEST_SUITE_P(
    Counts, FrequencyToRecord,
    testing::Values(CountsCase{"worked_example_receive",
                               Side::receive,
                               145500,
                               {154, 56},
                               {8, 3, 10, 9, 0, 12, 3, 0},
                               {0x08, 0x03, 0x0A, 0x09, 0x00, 0x0C, 0x03, 0x00}},
                    CountsCase{"worked_example_transmit",
                               Side::transmit,
                               145500,
                               {181, 56},
                               {8, 3, 5, 11, 0, 12, 3, 0},
                               {0x08, 0x03, 0x05, 0x0B, 0x00, 0x0C, 0x03, 0x00}},
                    CountsCase{"seventy_cm_receive",
                               Side::receive,
                               438000,
                               {520, 32},
                               {0, 2, 8, 0, 2, 12, 3, 0},
                               {0x00, 0x02, 0x08, 0x00, 0x02, 0x0C, 0x03, 0x00}},
                    CountsCase{"seventy_cm_transmit",
                               Side::transmit,
                               430000,
                               {537, 32},
                               {0, 2, 9, 1, 2, 12, 3, 0},
                               {0x00, 0x02, 0x09, 0x01, 0x02, 0x0C, 0x03, 0x00}},
                    // A blank line: g = −21600 is exactly −27 coarse steps.
                    CountsCase{"blank_line_receive",
                               Side::receive,
                               0,
                               {-27, 0},
                               {0, 0, -11, -1, 0, 12, 3, 0},
                               {0x00, 0x00, 0xF5, 0xFF, 0x00, 0x0C, 0x03, 0x00}},
                    CountsCase{"blank_line_transmit",
                               Side::transmit,
                               0,
                               {0, 0},
                               {0, 0, 0, 0, 0, 12, 3, 0},
                               {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x03, 0x00}},
                    // g / 12.5 = 11640.5: 56.5 goes down to 56, 57.5 up to 58.
                    CountsCase{"fine_tie_to_even_down",
                               Side::transmit,
                               145506.25f,
                               {181, 56},
                               {8, 3, 5, 11, 0, 12, 3, 0},
                               {0x08, 0x03, 0x05, 0x0B, 0x00, 0x0C, 0x03, 0x00}},
                    CountsCase{"fine_tie_to_even_up",
                               Side::transmit,
                               145518.75f,
                               {181, 58},
                               {10, 3, 5, 11, 0, 12, 3, 0},
                               {0x0A, 0x03, 0x05, 0x0B, 0x00, 0x0C, 0x03, 0x00}},
                    // Receive g = −7043.75: floor(−8.8046875) = −9, −563.5 + 576 = 12.5 gives 12.
                    CountsCase{"negative_coarse_fine_tie",
                               Side::receive,
                               14556.25f,
                               {-9, 12},
                               {12, 0, -9, 0, 0, 12, 3, 0},
                               {0x0C, 0x00, 0xF7, 0x00, 0x00, 0x0C, 0x03, 0x00}},
                    // 799 / 12.5 = 63.92 rounds up to a fine count of 64.
                    CountsCase{"fine_count_sixty_four",
                               Side::transmit,
                               799,
                               {0, 64},
                               {0, 4, 0, 0, 0, 12, 3, 0},
                               {0x00, 0x04, 0x00, 0x00, 0x00, 0x0C, 0x03, 0x00}},
                    // A tiny negative g: coarse −1, and 64 − 8e−42 rounds to 64.
                    CountsCase{"negative_subnormal",
                               Side::transmit,
                               -1e-40f,
                               {-1, 64},
                               {0, 4, -1, 0, 0, 12, 3, 0},
                               {0x00, 0x04, 0xFF, 0x00, 0x00, 0x0C, 0x03, 0x00}},
                    // Coarse −1250: −1250 mod 256 = −226 gives −2 and −14, −1250 div 256 = −4.
                    CountsCase{"negative_frequency",
                               Side::transmit,
                               -1e6f,
                               {-1250, 0},
                               {0, 0, -2, -14, -4, 12, 3, 0},
                               {0x00, 0x00, 0xFE, 0xF2, 0xFC, 0x0C, 0x03, 0x00}},
                    // 52429600 = 65537 × 800: element 5 is 256, whose low byte is 00.
                    CountsCase{"element_five_beyond_a_byte",
                               Side::transmit,
                               52429600,
                               {65537, 0},
                               {0, 0, 1, 0, 256, 12, 3, 0},
                               {0x00, 0x00, 0x01, 0x00, 0x00, 0x0C, 0x03, 0x00}},
                    // g / 800 = 16777219.84: floor 16777219 is stored as 16777220 (ties to
                    // even), so g / 12.5 − 64 × coarse = −10.24 and the fine count is −10.
                    CountsCase{"stored_coarse_above_the_floor",
                               Side::transmit,
                               13421775872.0f,
                               {16777220, -10},
                               {-10, 0, 4, 0, 0, 12, 3, 0},
                               {0xF6, 0x00, 0x04, 0x00, 0x00, 0x0C, 0x03, 0x00}}),
    [](const testing::TestParamInfo<CountsCase>& param) { return param.param.name; });

struct ValuesCase {
  const char* name;
  Counts counts;
  Values values;
  friend void PrintTo(const ValuesCase& c, std::ostream* os) { *os << c.name; }
};

class CountsToValues : public testing::TestWithParam<ValuesCase> {};

TEST_P(CountsToValues, SplitsWithTruncatingDivision) {
  EXPECT_EQ(recordValues(GetParam().counts), GetParam().values);
}

// The coarse count is split in 32 bits and keeps the low 16 bits of each
// result; the fine count is split in 16 bits. Both divisions truncate toward
// zero and the remainder takes the dividend's sign.
INSTANTIATE_TEST_SUITE_P(
    Counts, CountsToValues,
    testing::Values(
        ValuesCase{"negative_fine", {0, -1}, {-1, 0, 0, 0, 0, 12, 3, 0}},
        ValuesCase{"negative_fine_whole_sixteens", {0, -1728}, {0, -108, 0, 0, 0, 12, 3, 0}},
        ValuesCase{"fine_range_ends", {0, -32768}, {0, -2048, 0, 0, 0, 12, 3, 0}},
        ValuesCase{"fine_largest", {0, 32767}, {15, 2047, 0, 0, 0, 12, 3, 0}},
        // 2147483520 = 0x7FFFFF80: low byte 0x80, and c div 256 = 0x7FFFFF keeps FFFF.
        ValuesCase{
            "largest_single_below_two_to_31", {2147483520.0f, 0}, {0, 0, 0, 8, -1, 12, 3, 0}},
        // −2^31 div 256 = −0x800000, whose low 16 bits are 0.
        ValuesCase{"smallest_long", {-2147483648.0f, 0}, {0, 0, 0, 0, 0, 12, 3, 0}},
        ValuesCase{"coarse_minus_one", {-1, 0}, {0, 0, -1, 0, 0, 12, 3, 0}},
        ValuesCase{"coarse_minus_256", {-256, 0}, {0, 0, 0, 0, -1, 12, 3, 0}}),
    [](const testing::TestParamInfo<ValuesCase>& param) { return param.param.name; });

// The error a call stops with, or none.
std::optional<RunError> errorOf(const std::function<void()>& call) {
  return failure::captureRunError(call);
}

struct OverflowCase {
  const char* name;
  std::function<void()> call;
  CallSite site;
  friend void PrintTo(const OverflowCase& c, std::ostream* os) { *os << c.name; }
};

class CountOverflow : public testing::TestWithParam<OverflowCase> {};

TEST_P(CountOverflow, StopsWithOverflowAtItsSite) {
  const auto error = errorOf(GetParam().call);
  ASSERT_TRUE(error) << "no overflow";
  EXPECT_EQ(error->number(), error::overflow);
  EXPECT_EQ(error->site(), GetParam().site);
}

constexpr CallSite coarseSite{0x1234};
constexpr CallSite fineSite{0x5678};

INSTANTIATE_TEST_SUITE_P(
    Counts, CountOverflow,
    testing::Values(
        OverflowCase{"receive_fine_count", [] { receiveCounts(1e15f); }, site::receiveFineCount},
        OverflowCase{"transmit_fine_count", [] { transmitCounts(1e15f); }, site::transmitFineCount},
        OverflowCase{"negative_fine_count", [] { transmitCounts(-1e15f); },
                     site::transmitFineCount},
        // A coarse count beyond the largest Single is only reachable from an
        // Extended g: 2^200 / 800.
        OverflowCase{
            "coarse_beyond_single",
            [] { countsOf(Extended::fromParts(false, 200, 1ull << 63), coarseSite, fineSite); },
            coarseSite},
        OverflowCase{
            "fine_at_the_given_site",
            [] { countsOf(Extended::fromInteger(1'000'000'000'000'000), coarseSite, fineSite); },
            fineSite},
        OverflowCase{"coarse_two_to_31",
                     [] {
                       recordValues({2147483648.0f, 0});
                     },
                     site::coarseCountToLong},
        OverflowCase{"coarse_below_minus_two_to_31",
                     [] {
                       recordValues({-2147483904.0f, 0});
                     },
                     site::coarseCountToLong}),
    [](const testing::TestParamInfo<OverflowCase>& param) { return param.param.name; });

// 1.718E12 kHz: the fine count −1728 fits, the coarse count 2147500032 does
// not fit 32 bits, which only the record values find.
TEST(Counts, CoarseCountBeyondThirtyTwoBitsStopsAtTheRecordValues) {
  const Counts counts = receiveCounts(1.718e12f);
  EXPECT_EQ(counts.coarse, 2147500032.0f);
  EXPECT_EQ(counts.fine, -1728);
  const auto error = errorOf([&] { recordValues(counts); });
  ASSERT_TRUE(error);
  EXPECT_EQ(error->number(), error::overflow);
  EXPECT_EQ(error->site(), site::coarseCountToLong);
}

// Frequencies in whole or half kHz below 2^23 take a shortcut in integers;
// it must give the counts of the extended arithmetic, bit for bit (the sign
// of a zero coarse count included). A stride through the whole range, and
// the places where a count steps: every coarse boundary's neighbours, the
// largest fine count, the range ends, the zeros.
TEST(Counts, WholeAndHalfKilohertzAgreeWithTheExtendedArithmetic) {
  const auto bitsOf = [](Single value) { return std::bit_cast<std::uint32_t>(value); };
  const auto check = [&](Single frequency) {
    const Counts rx = receiveCounts(frequency);
    const Counts rxExtended =
        countsOf(Extended::fromSingle(frequency) + Extended::fromSingle(rxOffset),
                 site::receiveCoarseCount, site::receiveFineCount);
    const Counts tx = transmitCounts(frequency);
    const Counts txExtended = countsOf(Extended::fromSingle(frequency), site::transmitCoarseCount,
                                       site::transmitFineCount);
    ASSERT_EQ(bitsOf(rx.coarse), bitsOf(rxExtended.coarse)) << frequency;
    ASSERT_EQ(rx.fine, rxExtended.fine) << frequency;
    ASSERT_EQ(bitsOf(tx.coarse), bitsOf(txExtended.coarse)) << frequency;
    ASSERT_EQ(tx.fine, txExtended.fine) << frequency;
    // The coarse count the shortcut hands on as a Long is the one the record
    // values would convert: the same eight values either way.
    for (const Counts* counts : {&rx, &tx}) {
      if (counts->coarseLong) {
        ASSERT_EQ(*counts->coarseLong, static_cast<std::int32_t>(counts->coarse)) << frequency;
      }
    }
    ASSERT_FALSE(rxExtended.coarseLong.has_value());
    ASSERT_EQ(recordValues(rx), recordValues(rxExtended)) << frequency;
    ASSERT_EQ(recordValues(tx), recordValues(txExtended)) << frequency;
  };
  constexpr std::int64_t halves = std::int64_t{1} << 24;  // 2^23 kHz in half kHz
  for (std::int64_t k = -halves - 4; k <= halves + 4; k += 997) check(static_cast<Single>(k) / 2);
  for (std::int64_t step = -40; step <= 40; ++step) {
    for (const Single delta : {-0.5f, 0.0f, 0.5f, 793.5f, 794.0f, 799.5f}) {
      check(static_cast<Single>(800 * step) + delta);
      check(static_cast<Single>(800 * step) + delta - rxOffset);
    }
  }
  for (const Single f : {0.0f, -0.0f, 21600.0f, 8388607.5f, -8388607.5f, 8388608.0f, -8388608.0f,
                         8388609.0f, 145500.0f, 145506.25f, 145506.5f, 438012.5f}) {
    check(f);
  }
}

// Against the x87 80-bit arithmetic: frequencies spread over every magnitude
// the fields can hold, both signs, both sides.
TEST(Counts, AgreeWithTheHardwareExtendedFormat) {
  if (!reference::hardwareExtendedAvailable()) GTEST_SKIP() << "no x87 80-bit format";
  std::mt19937_64 random(20240611);
  std::uniform_int_distribution<std::uint32_t> bits(0, 0x5FFFFFFFu);  // up to about 1e20
  for (int i = 0; i < 200000; ++i) {
    const std::uint32_t raw = bits(random) | ((i & 1) ? 0x80000000u : 0u);
    Single frequency;
    std::memcpy(&frequency, &raw, sizeof frequency);
    for (const Side side : {Side::receive, Side::transmit}) {
      const reference::Record expected = reference::makeRecord(frequency, side == Side::receive);
      std::optional<Counts> counts;
      std::optional<Values> values;
      const auto error = errorOf([&] {
        counts = countsFor(side, frequency);
        values = recordValues(*counts);
      });
      SCOPED_TRACE(testing::Message() << frequency << (side == Side::receive ? " rx" : " tx"));
      if (expected.fineOverflow) {
        ASSERT_TRUE(error && !counts);
        ASSERT_EQ(error->site(),
                  side == Side::receive ? site::receiveFineCount : site::transmitFineCount);
        continue;
      }
      ASSERT_TRUE(counts);
      ASSERT_EQ(counts->coarse, expected.coarseCount);
      ASSERT_EQ(counts->fine, expected.fineCount);
      if (expected.coarseOverflow) {
        ASSERT_TRUE(error && !values);
        ASSERT_EQ(error->site(), site::coarseCountToLong);
        continue;
      }
      ASSERT_FALSE(error);
      ASSERT_EQ(*values, expected.values);
    }
  }
}

}  // namespace
}  // namespace koveta::conversion
