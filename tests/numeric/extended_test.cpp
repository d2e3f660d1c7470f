// Hand-worked cases of the extended arithmetic: the values of the channel
// conversion, exact ties, zero signs and the edges of every conversion.

#include "numeric/extended.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

namespace koveta::numeric {
namespace {

// Builds a significand with its leading bit at bit 63. The value of the parts is significand ×
// 2^(exponent − 63), so at exponent 0 topBitPlus(1) means 1 + 2^−63, the next value above 1. Keep
// low under 2^63, or the sum wraps.
constexpr std::uint64_t topBitPlus(std::uint64_t low) { return (std::uint64_t{1} << 63) + low; }

// The literal is rounded to Double before it gets here. Constants such as 12.5 or −21600 are
// exact, but 0.1 would bring only 53 good bits, which is why a tenth is written d(1) / d(10)
// below.
Extended d(Double value) { return Extended::fromDouble(value); }

// 2^power exactly.
Extended twoTo(std::int32_t power) {
  return Extended::fromParts(false, power, std::uint64_t{1} << 63);
}

// Same value and same sign of zero: the bits that matter.
::testing::AssertionResult sameBits(const Extended& actual, const Extended& expected) {
  // operator== counts +0 and −0 as equal, so the three fields are compared one by one. Two zeros
  // match only if their exponents agree as well.
  if (actual.negative() == expected.negative() && actual.exponent() == expected.exponent() &&
      actual.significand() == expected.significand()) {
    return ::testing::AssertionSuccess();
  }
  auto show = [](const Extended& x) {
    char text[64];
    std::snprintf(text, sizeof text, "%c0x%016llX×2^(%d−63)", x.negative() ? '-' : '+',
                  static_cast<unsigned long long>(x.significand()), x.exponent());
    return std::string(text);
  };
  return ::testing::AssertionFailure() << show(actual) << " instead of " << show(expected);
}

// Compares results bit for bit, which tells −0 from +0 where == on Double cannot. The optional
// must hold a value, because operator* does not check; expected overflows are tested with
// has_value() instead.
std::uint64_t bitsOf(std::optional<Double> value) { return std::bit_cast<std::uint64_t>(*value); }
std::uint32_t bitsOf(std::optional<Single> value) { return std::bit_cast<std::uint32_t>(*value); }

TEST(ExtendedConversionRun, WorkedChannelExample) {
  const Extended g = d(145500) + d(-21600);
  EXPECT_TRUE(sameBits(g, d(123900)));
  // 123900 / 800 = 154.875, so the floor is 154. As 800 is 64 × 12.5, the fine count is what
  // remains in steps of 12.5: 9912 − 154 × 64 = 56.
  const Extended coarse = (g / d(800)).floor();
  EXPECT_TRUE(sameBits(coarse, d(154)));
  const Extended fine = g / d(12.5) - coarse * d(64);
  EXPECT_EQ(fine.toInt16(), 56);
}

TEST(ExtendedConversionRun, BlankLineGivesCoarseMinus27AndPositiveZeroFine) {
  const Extended g = d(0) + d(-21600);
  // −21600 / 800 is exactly −27, so floor must not step down to −28.
  const Extended coarse = (g / d(800)).floor();
  EXPECT_TRUE(sameBits(coarse, d(-27)));
  const Extended fine = g / d(12.5) - coarse * d(64);
  EXPECT_TRUE(sameBits(fine, d(0)));  // −1728 − (−1728) is +0
  EXPECT_EQ(fine.toInt16(), 0);
}

TEST(ExtendedConversionRun, FineCountTiesGoToEven) {
  // 11640.5 − 181 × 64 = 56.5 goes down to 56, while 11641.5 − 11584 = 57.5 goes up to 58. It
  // takes both: rounding halves up would give 57 for the first, rounding them down 57 for the
  // second.
  const Extended quotient = d(145506.25) / d(12.5);
  EXPECT_TRUE(sameBits(quotient, d(11640.5)));
  EXPECT_EQ((quotient - d(181) * d(64)).toInt16(), 56);
  EXPECT_EQ((d(145518.75) / d(12.5) - d(181) * d(64)).toInt16(), 58);
}

TEST(ExtendedFloor, RoundsTowardMinusInfinity) {
  struct Case {
    Double value;
    Double floor;
  };
  // The pairs around 4503599627370495.5 sit just below 2^52, where a Double still has one fraction
  // bit; the negative one carries to −2^52. 1e300 has no fraction bits at all and comes back
  // unchanged, and the zeros keep their sign.
  const Case cases[] = {
      {-26.5, -27},
      {-27, -27},
      {26.5, 26},
      {0.25, 0},
      {-0.25, -1},
      {-1, -1},
      {0.999, 0},
      {-0.999, -1},
      {1e300, 1e300},
      {-1e300, -1e300},
      {-1.5, -2},
      {-2.5, -3},
      {4503599627370495.5, 4503599627370495},
      {-4503599627370495.5, -4503599627370496},
      {-0.0, -0.0},
      {0.0, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_TRUE(sameBits(d(c.value).floor(), d(c.floor)));
  }
}

TEST(ExtendedFloor, NegativeFractionCarriesIntoTheNextBinade) {
  // −(2^64 − 1) / 2: the whole part has all bits set, one more in magnitude is 2^63.
  const Extended x = Extended::fromParts(true, 62, ~std::uint64_t{0});
  // Adding one to the magnitude 2^63 − 1 clears its 63 one bits, so the exponent has to move from
  // 62 to 63 with only the top bit left in the significand.
  EXPECT_TRUE(sameBits(x.floor(), -twoTo(63)));
  // Whole numbers of 64 significant bits stay as they are.
  const Extended big = Extended::fromParts(true, 63, ~std::uint64_t{0});
  EXPECT_TRUE(sameBits(big.floor(), big));
}

TEST(ExtendedZeroSign, FollowsRoundToNearestRules) {
  const Extended plus = d(0.0);
  const Extended minus = d(-0.0);
  // Exact cancellation gives +0 whichever operand is negative. A zero sum is −0 only when both
  // addends are −0, and minus − plus counts as such a sum.
  EXPECT_TRUE(sameBits(d(3) + d(-3), plus));
  EXPECT_TRUE(sameBits(d(-3) - d(-3), plus));
  EXPECT_TRUE(sameBits(minus + minus, minus));
  EXPECT_TRUE(sameBits(minus + plus, plus));
  EXPECT_TRUE(sameBits(plus + minus, plus));
  EXPECT_TRUE(sameBits(minus - plus, minus));
  EXPECT_TRUE(sameBits(plus - plus, plus));
  EXPECT_TRUE(sameBits(minus + d(2), d(2)));
  EXPECT_TRUE(sameBits(d(-2) + plus, d(-2)));
  // Products and quotients take their sign from both operands even when the result is zero.
  EXPECT_TRUE(sameBits(plus * d(-3), minus));
  EXPECT_TRUE(sameBits(minus * d(-3), plus));
  EXPECT_TRUE(sameBits(minus / d(5), minus));
  EXPECT_TRUE(sameBits(plus / d(-5), minus));
  // Negation flips the sign of a zero, so it cannot be written as a subtraction from zero: plus −
  // plus above is +0.
  EXPECT_TRUE(sameBits(-plus, minus));
  EXPECT_EQ(bitsOf(minus.toDouble()), std::uint64_t{1} << 63);
  EXPECT_EQ(bitsOf(minus.toSingle()), std::uint32_t{1} << 31);
}

TEST(ExtendedArithmetic, RoundsTiesToEven) {
  const Extended one = d(1);
  const Extended halfUlp = twoTo(-64);        // half a unit in the last place of 1
  EXPECT_TRUE(sameBits(one + halfUlp, one));  // tie, 1 is even
  const Extended oneUp = Extended::fromParts(false, 0, topBitPlus(1));
  // The tie lies between 1 + 2^−63, whose last bit is odd, and 1 + 2 × 2^−63, so here it goes up.
  EXPECT_TRUE(sameBits(oneUp + halfUlp, Extended::fromParts(false, 0, topBitPlus(2))));
  // Just above a tie rounds up, just below rounds down.
  EXPECT_TRUE(sameBits(one + (halfUlp + twoTo(-127)), oneUp));
  // Below 1 the spacing halves to 2^−64, so 2^−65 is the half unit. The neighbour 1 − 2^−64 has
  // all bits set and is odd, so the tie returns to 1.
  EXPECT_TRUE(sameBits(one - twoTo(-65), one));  // tie below 1
  // The parentheses matter. The inner sum is 2^−65 × (1 + 2^−63) and just fits 64 bits;
  // subtracting the two terms in turn would round back to 1 each time.
  EXPECT_TRUE(sameBits(one - (twoTo(-65) + twoTo(-128)),
                       Extended::fromParts(false, -1, ~std::uint64_t{0})));
  // (2^32 + 1)^2 = 2^64 + 2^33 + 1: 65 bits ending in 1, an exact tie.
  const Extended m = Extended::fromUnsigned((std::uint64_t{1} << 32) + 1);
  // Halved to fit 64 bits, the product is 2^63 + 2^32 + 0.5. The kept part is even, so the half is
  // dropped.
  EXPECT_TRUE(sameBits(m * m, Extended::fromParts(false, 64, topBitPlus(std::uint64_t{1} << 32))));
  // (2^32 + 1)(2^32 + 3) = 2^64 + 2^34 + 3: the kept part is odd, the tie rounds up.
  const Extended n = Extended::fromUnsigned((std::uint64_t{1} << 32) + 3);
  // Here the halved product is 2^63 + 2^33 + 1.5, and the tie between 1 and 2 in the last place
  // goes to 2.
  EXPECT_TRUE(
      sameBits(m * n, Extended::fromParts(false, 64, topBitPlus((std::uint64_t{2} << 32) + 2))));
}

TEST(ExtendedArithmetic, DividesExactlyWhereTheQuotientFits) {
  // The rounded third has the significand 0xAAAAAAAAAAAAAAAB. Three times that is 2^65 + 1, and
  // the lone 1 is a quarter of the last kept place, so it rounds away.
  EXPECT_TRUE(sameBits(d(1) / d(3) * d(3), d(1)));  // 0.AAA…AB × 3 rounds back to 1
  EXPECT_TRUE(sameBits(d(-7) / d(-0.5), d(14)));
  EXPECT_TRUE(sameBits(d(1) / d(10), Extended::fromParts(false, -4, 0xCCCCCCCCCCCCCCCD)));
  EXPECT_TRUE(sameBits(d(2) / d(3), Extended::fromParts(false, -1, 0xAAAAAAAAAAAAAAAB)));
#if GTEST_HAS_EXCEPTIONS  // without exceptions a broken precondition aborts
  // A zero divisor of either sign is refused, and so is 0 / 0, since no infinity or NaN is there
  // to return.
  EXPECT_THROW(d(1) / d(0.0), std::domain_error);
  EXPECT_THROW(d(0) / d(-0.0), std::domain_error);
#endif
}

TEST(ExtendedComparison, OrdersNumerically) {
  // Zeros that sameBits tells apart still compare equal, so the order cannot be read from the
  // stored sign alone.
  EXPECT_TRUE(d(0.0) == d(-0.0));
  EXPECT_EQ(d(0.0) <=> d(-0.0), std::strong_ordering::equal);
  EXPECT_LT(d(-2), d(-1));
  EXPECT_LT(d(-1), d(-0.0));
  EXPECT_LT(d(-0.0), d(1e-300));
  EXPECT_LT(d(1), d(2));
  EXPECT_LT(d(0.75), d(1));  // different exponents
  // For two negative values the order of the magnitudes is reversed, both when exponents differ
  // and when only the significands do.
  EXPECT_LT(d(-1), d(-0.75));
  EXPECT_GT(d(1.5), d(1.25));  // same exponent
  EXPECT_GT(d(-1.25), d(-1.5));
  EXPECT_FALSE(d(1) == d(-1));
}

TEST(ExtendedExactConversions, KeepEveryBit) {
  EXPECT_TRUE(sameBits(Extended::fromUnsigned(~std::uint64_t{0}),
                       Extended::fromParts(false, 63, ~std::uint64_t{0})));
  // The magnitude 2^63 does not fit std::int64_t, so negating the argument in its own type would
  // overflow.
  EXPECT_TRUE(
      sameBits(Extended::fromInteger(std::numeric_limits<std::int64_t>::min()), -twoTo(63)));
  EXPECT_TRUE(sameBits(Extended::fromInteger(-1), d(-1)));
  EXPECT_TRUE(sameBits(Extended::fromUnsigned(0), d(0)));
  // A subnormal arrives normalized: its single bit moves to bit 63 and the exponent carries the
  // whole scale.
  EXPECT_TRUE(sameBits(d(std::numeric_limits<Double>::denorm_min()), twoTo(-1074)));
  EXPECT_TRUE(
      sameBits(Extended::fromSingle(std::numeric_limits<Single>::denorm_min()), twoTo(-149)));
  EXPECT_TRUE(sameBits(Extended::fromSingle(-0.0f), d(-0.0)));
  EXPECT_TRUE(sameBits(Extended::fromSingle(12.5f), d(12.5)));
#if GTEST_HAS_EXCEPTIONS  // without exceptions a broken precondition aborts
  EXPECT_THROW(d(std::numeric_limits<Double>::infinity()), std::invalid_argument);
  EXPECT_THROW(Extended::fromSingle(std::numeric_limits<Single>::quiet_NaN()),
               std::invalid_argument);
#endif
}

TEST(ExtendedToDouble, RoundsOnceAndOverflowsOnlyPastTheLargestPlusHalfAnUlp) {
  const Double largest = std::numeric_limits<Double>::max();
  // (2 − 2^−53) × 2^1023: the largest Double plus half a unit in its last place.
  const Extended limit = Extended::fromParts(false, 1023, 0xFFFFFFFFFFFFFC00);
  EXPECT_FALSE(limit.toDouble().has_value());
  EXPECT_FALSE((-limit).toDouble().has_value());
  const Extended below = Extended::fromParts(false, 1023, 0xFFFFFFFFFFFFFBFF);
  EXPECT_EQ(bitsOf(below.toDouble()), std::bit_cast<std::uint64_t>(largest));
  EXPECT_EQ(bitsOf((-below).toDouble()), std::bit_cast<std::uint64_t>(-largest));
  EXPECT_FALSE(twoTo(1024).toDouble().has_value());
  // Ties at 53 bits go to even.
  EXPECT_EQ(*Extended::fromParts(false, 0, 0x8000000000000400).toDouble(), 1.0);
  // Bit 11 is the last kept bit and is odd here, so the tie rounds up from one unit to two: 2 ×
  // 2^−52 = 2^−51.
  EXPECT_EQ(*Extended::fromParts(false, 0, 0x8000000000000C00).toDouble(), 1.0 + 0x1p-51);
  EXPECT_EQ(*Extended::fromParts(false, 0, 0x8000000000000401).toDouble(), 1.0 + 0x1p-52);
}

TEST(ExtendedToDouble, SubnormalResultsRoundAtTheirOwnPrecision) {
  const Double tiny = std::numeric_limits<Double>::denorm_min();
  EXPECT_EQ(bitsOf(twoTo(-1075).toDouble()), 0u);  // half the smallest: tie to even 0
  EXPECT_EQ(bitsOf((-twoTo(-1075)).toDouble()), std::uint64_t{1} << 63);  // −0
  EXPECT_EQ(*Extended::fromParts(false, -1075, topBitPlus(1)).toDouble(), tiny);
  EXPECT_EQ(*(twoTo(-1075) * d(3)).toDouble(), 2 * tiny);  // 1.5 units: tie to even 2
  EXPECT_EQ(*(twoTo(-1075) * d(5)).toDouble(), 2 * tiny);  // 2.5 units: tie to even 2
  // The last place of the result is 2^−1074, so 189 places are dropped here, more than the 64-bit
  // significand has. The answer must still be zero.
  EXPECT_EQ(bitsOf(twoTo(-1200).toDouble()), 0u);
  // Just below the smallest normal rounds up into it.
  const Extended nearNormal = Extended::fromParts(false, -1023, ~std::uint64_t{0});
  // In units of 2^−1074 the value is just under 2^52. Rounding carries it out of the subnormals
  // into the smallest normal number.
  EXPECT_EQ(*nearNormal.toDouble(), std::numeric_limits<Double>::min());
  // A value that one rounding at 53 bits would send to a tie and then the
  // wrong way: 2^−1074 × (0.5 + 2^−60) must become the smallest subnormal.
  const Extended doubleRoundingTrap = twoTo(-1075) + twoTo(-1135);
  EXPECT_EQ(*doubleRoundingTrap.toDouble(), tiny);
}

TEST(ExtendedToSingle, RangeAndSubnormals) {
  EXPECT_FALSE(d(1e39).toSingle().has_value());
  // Between 2^26 and 2^27 the Single values are 8 apart, so 99999999 goes to 100000000, not to
  // 99999992.
  EXPECT_EQ(*d(99999999).toSingle(), 100000000.0f);
  EXPECT_EQ(*d(3.4028234663852886e38).toSingle(), std::numeric_limits<Single>::max());
  EXPECT_FALSE(d(3.4028235677973366e38).toSingle().has_value());  // largest plus half an ulp
  // For Single 40 bits are dropped, and bit 39 alone is the exact half. As with Double, the tie
  // above the largest value leaves the range, while one unit less stays in it.
  EXPECT_FALSE(Extended::fromParts(false, 127, 0xFFFFFF8000000000).toSingle().has_value());
  EXPECT_EQ(*Extended::fromParts(false, 127, 0xFFFFFF7FFFFFFFFF).toSingle(),
            std::numeric_limits<Single>::max());
  EXPECT_EQ(bitsOf(twoTo(-150).toSingle()), 0u);
  // The bits of a positive subnormal Single count units of 2^−149, so 1.5 units must read as 2,
  // and just over half a unit as 1 in the next check.
  EXPECT_EQ(bitsOf((twoTo(-150) * d(3)).toSingle()), 2u);
  EXPECT_EQ(bitsOf((twoTo(-150) + twoTo(-200)).toSingle()), 1u);
  EXPECT_EQ(bitsOf((-twoTo(-151)).toSingle()), std::uint32_t{1} << 31);
  EXPECT_EQ(*d(1e-40).toSingle(), static_cast<Single>(1e-40));
}

TEST(ExtendedToInteger, RoundsTiesToEvenAndChecksTheRange) {
  struct Case {
    Double value;
    std::optional<std::int16_t> int16;
    std::optional<std::int32_t> int32;
  };
  // The range applies to the rounded value, not to the input: −32768.5 rounds to −32768 and fits,
  // while 32767.5 rounds to 32768 and does not. 0.49999999999999994 is the largest Double below a
  // half; adding 0.5 in Double and truncating would make it 1.
  const Case cases[] = {
      {56.5, 56, 56},
      {57.5, 58, 58},
      {-0.5, 0, 0},
      {0.5, 0, 0},
      {1.5, 2, 2},
      {-1.5, -2, -2},
      {-2.5, -2, -2},
      {0.49999999999999994, 0, 0},
      {-0.0, 0, 0},
      {32767.49999999999, 32767, 32767},
      {32767.5, std::nullopt, 32768},
      {-32768.5, -32768, -32768},
      {-32768.50000000001, std::nullopt, -32769},
      {-32769.5, std::nullopt, -32770},
      {2147483646.5, std::nullopt, 2147483646},
      {2147483647.4999998, std::nullopt, 2147483647},
      {2147483647.5, std::nullopt, std::nullopt},
      {-2147483648.5, std::nullopt, -2147483647 - 1},
      {-2147483648.5000005, std::nullopt, std::nullopt},
      {-2147483649.5, std::nullopt, std::nullopt},
      {1e19, std::nullopt, std::nullopt},
      {-1e300, std::nullopt, std::nullopt},
      {1e-300, 0, 0},
  };
  for (const Case& c : cases) {
    // std::to_string prints six decimals, so 32767.49999999999 and 32767.5 share the label
    // 32767.500000. The expected values tell them apart.
    SCOPED_TRACE(std::to_string(c.value));
    // Comparing the optionals checks the value and its absence at once.
    EXPECT_EQ(d(c.value).toInt16(), c.int16);
    EXPECT_EQ(d(c.value).toInt32(), c.int32);
  }
}

TEST(ExtendedToInteger, SeesBitsBeyondDoublePrecision) {
  // One unit in the 64th bit away from the ties.
  const Extended justBelow = d(32767.5) - twoTo(-49);
  EXPECT_EQ(justBelow.toInt16(), 32767);
  const Extended justAbove = d(-32768.5) - twoTo(-48);
  EXPECT_EQ(justAbove.toInt16(), std::nullopt);
  EXPECT_EQ(justAbove.toInt32(), -32769);
}

TEST(ExtendedRange, ExponentsSaturateInsteadOfWrapping) {
  // The parts come from the very ends of std::int32_t, and the stored exponent is held within
  // ±exponentLimit.
  const Extended huge = Extended::fromParts(false, std::numeric_limits<std::int32_t>::max(), 1);
  EXPECT_EQ(huge.exponent(), Extended::exponentLimit);
  EXPECT_EQ((huge * huge).exponent(), Extended::exponentLimit);
  EXPECT_FALSE((huge * huge).toDouble().has_value());
  const Extended tiny = Extended::fromParts(true, std::numeric_limits<std::int32_t>::min(), 1);
  EXPECT_EQ(tiny.exponent(), -Extended::exponentLimit);
  // The exponents differ by about twice the limit. The quotient stays at the lower limit with its
  // sign, and becomes −0 only on conversion to Double.
  EXPECT_EQ((tiny / huge).exponent(), -Extended::exponentLimit);
  EXPECT_EQ(bitsOf((tiny / huge).toDouble()), std::uint64_t{1} << 63);  // −0
  // Saturation at the lower end does not turn the value into zero, so it still orders below 0.
  EXPECT_LT(tiny, d(0));
}

// Short operands at the ends of the exponent range take the exact short
// paths of sum, difference and product, and saturate there all the same.
TEST(ExtendedRange, ShortOperandsSaturateAtTheLimits) {
  const Extended top = Extended::fromParts(false, Extended::exponentLimit, std::uint64_t{1} << 63);
  EXPECT_EQ((top + top).exponent(), Extended::exponentLimit);
  EXPECT_EQ((top * d(2)).exponent(), Extended::exponentLimit);
  const Extended bottom =
      Extended::fromParts(false, -Extended::exponentLimit, std::uint64_t{3} << 62);
  const Extended bottomHalf =
      Extended::fromParts(false, -Extended::exponentLimit, std::uint64_t{1} << 63);
  // 1.5 − 1 leaves half of 2^−exponentLimit, which would need an exponent one below the limit.
  EXPECT_EQ((bottom - bottomHalf).exponent(), -Extended::exponentLimit);  // one below, saturated
  EXPECT_EQ((bottom * d(0.5)).exponent(), -Extended::exponentLimit);
  // A result back inside the range is exact again: the limit does not stick to a value that
  // started there.
  EXPECT_EQ((top * d(0.5)).exponent(), Extended::exponentLimit - 1);
}

}  // namespace
}  // namespace koveta::numeric
