/*
 * Checks scanNumber against hand-listed texts, error numbers and edges, and roundedPowerOfTen
 * against the library's strtold. The tests share the ScanModel fixture, which skips them on a
 * machine without the x87 80-bit format. Where the last bit or the sign of zero matters, results
 * are compared as bit patterns through bits. The later tests each take one limit of the scan, such
 * as the 255-character window or the 18-digit mantissa, and try texts on both sides of it.
 */
#include "scan_model.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "hardware_extended.h"

namespace koveta::reference {
namespace {

// As doubles 0.0 and -0.0 compare equal; as bit patterns they differ.
std::uint64_t bits(double value) { return std::bit_cast<std::uint64_t>(value); }

class ScanModel : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip raised in SetUp also keeps the test body from running.
    if (!hardwareExtendedAvailable()) GTEST_SKIP() << "no x87 80-bit format";
  }
};

struct ValueCase {
  const char* text;
  double expected;
};

TEST_F(ScanModel, GivesTheValuesOfTheListedFields) {
  const ValueCase cases[] = {
      {"", 0.0},
      {"        ", 0.0},
      {".", 0.0},
      {"-", 0.0},
      {"E5", 0.0},
      {"ABC", 0.0},
      {"--5", 0.0},
      {"+-5", 0.0},
      {"-0", 0.0},
      {"145500", 145500},
      {"  145500", 145500},
      {"145 500", 145500},
      {"145.5", 145.5},
      {".5", 0.5},
      {"5.", 5},
      {"-5", -5},
      {"- 5", -5},
      {"+5", 5},
      {"1E3", 1000},
      {"1e3", 1000},
      {"1D3", 1000},
      {"1d3", 1000},
      {"1E+3", 1000},
      {"1 E 3", 1000},
      {"1E-3", 0.001},
      {"12E", 12},
      {"12EX", 12},
      {"12AB", 12},
      {"145kHz", 145},
      {"1,5", 1},
      {"1.2.3", 1.2},
      {"1-2", 1},
      {"&H10", 16},
      {"&h1f", 31},
      {"&O17", 15},
      {"&17", 15},
      {"&HFFFF", -1},
      {"&H8000", -32768},
      {"&H7FFF", 32767},
      {"&H10000", 65536},
      {"&HFFFF&", 65535},
      {"&H-10", -16},
      {"  &H10", 16},
      {"& H10", 0},
      {"&H 10", 0},
      {"&9", 0},
      {"-&H10", 0},
      {"12%", 12},
      {"12&", 12},
      {"12!", 12},
      {"12#", 12},
      {"12 %", 12},
      {"&HFFFF%", -1},
      {"1E-400", 0.0},
      {"-1E-400", -0.0},
      {"99999999", 99999999},
      {"1.79E308", 1.79e308},
      {"1E-310", 1e-310},
      {"\r5", 5},
      {"\n\t 7", 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const ScanResult result = scanNumber(c.text);
    EXPECT_EQ(result.error, 0);
    // The sign of zero counts here. "-0" has no nonzero digit, so the scan returns +0 before it
    // applies the sign. "-1E-400" has one, underflows to 0 and is then negated to -0.0.
    EXPECT_EQ(bits(result.value), bits(c.expected));
  }
}

TEST_F(ScanModel, RaisesTheListedErrors) {
  // "2E308%" gives 13 and not 6 because the suffix is checked before the value is computed.
  const std::pair<const char*, int> cases[] = {
      {"12.5%", 13},  {"40000%", 13}, {"%", 13},    {"&H10000%", 13}, {"1.5&", 13},
      {"2E308%", 13}, {"1.8E308", 6}, {"2E308", 6}, {"1E99999", 6},   {"-1.8E308", 6},
  };
  for (const auto& [text, error] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(scanNumber(text).error, error);
  }
}

TEST_F(ScanModel, RoundedPowersOfTenDecideNotTheExactDecimal) {
  const double near737 = std::strtod("7.37e-156", nullptr);
  const double near562 = std::strtod("5.62e-149", nullptr);
  // The mantissa is filled to 18 digits, so the scale is -158 + 3 - 18 = -173, applied as 10^-5,
  // 10^-40 and 10^-128. The rounded factors and products end one double below the correctly
  // rounded value; the next case ends one above.
  EXPECT_EQ(bits(scanNumber("737E-158").value), bits(std::nextafter(near737, 0.0)));
  EXPECT_EQ(bits(scanNumber("562E-151").value), bits(std::nextafter(near562, 1.0)));
}

TEST_F(ScanModel, PowersOfTenAgreeWithTheCorrectlyRoundedLibraryParse) {
  for (int k = -400; k <= 400; ++k) {
    SCOPED_TRACE(k);
    const long double parsed = std::strtold(("1e" + std::to_string(k)).c_str(), nullptr);
    EXPECT_EQ(roundedPowerOfTen(k), parsed);
  }
}

TEST_F(ScanModel, OverflowLimitIsTheLargestDoublePlusHalfAnUnit) {
  // 1.7976931348623158E308 lies above the limit, ...57E308 below it.
  EXPECT_EQ(scanNumber("1.7976931348623157E308").value, 1.7976931348623157e308);
  // The limit is about 1.79769313486231580794E308, so a number ending in 58 still passes and one
  // ending in 59 does not.
  EXPECT_EQ(scanNumber("1.7976931348623158E308").error, 0);
  EXPECT_EQ(scanNumber("1.7976931348623159E308").error, 6);
}

TEST_F(ScanModel, ReadsAtMost255CharactersFromTheNumbersStart) {
  const std::string zeros(254, '0');
  const double tenTo254 = scanNumber("1E254").value;
  EXPECT_EQ(scanNumber("1" + zeros).value, tenTo254);
  // Blanks before the number are outside the window, so the final 0 is character 256 and is
  // dropped. Blanks inside the number use up the window, as the next two lines show.
  EXPECT_EQ(scanNumber("     1" + zeros + "0").value, tenTo254);
  EXPECT_EQ(scanNumber('1' + std::string(253, ' ') + '5').value, 15);
  EXPECT_EQ(scanNumber('1' + std::string(254, ' ') + '5').value, 1);
  EXPECT_EQ(scanNumber("1.5" + std::string(251, ' ') + "%").error, 13);
  EXPECT_EQ(scanNumber("1.5" + std::string(252, ' ') + "%").error, 0);
  // For hex the window starts behind "&H", so the 1 is character 256.
  EXPECT_EQ(scanNumber("&H" + std::string(255, '0') + "1").value, 0);
  EXPECT_EQ(scanNumber("&H" + std::string(254, '0') + "12").value, 1);
}

TEST_F(ScanModel, CutsTheMantissaAfter18DigitsButCountsEveryPlace) {
  EXPECT_EQ(scanNumber("123456789012345678999").value, scanNumber("123456789012345678000").value);
  EXPECT_EQ(scanNumber("0.000123456789012345678999").value,
            scanNumber(".000123456789012345678").value);
  // Leading zeros take none of the 18 mantissa digits.
  EXPECT_EQ(bits(scanNumber("00000000000000000000000000001").value), bits(1.0));
}

TEST_F(ScanModel, ExponentStopsGrowingAt32767) {
  EXPECT_EQ(scanNumber("1E-99999999999999").value, 0.0);
  EXPECT_EQ(scanNumber(".0000001E-32767").value, 0.0);
  // The 201 integer digits cannot make up for the exponent: -32767 + 201 - 18 is still far below
  // the lowest scale, -346.
  EXPECT_EQ(scanNumber("1" + std::string(200, '0') + "E-32767").value, 0.0);
}

TEST_F(ScanModel, SuffixRangesAreExactIntegers) {
  EXPECT_EQ(scanNumber("-32768%").value, -32768);
  EXPECT_EQ(scanNumber("32768%").error, 13);
  EXPECT_EQ(scanNumber("2147483647&").value, 2147483647.0);
  EXPECT_EQ(scanNumber("-2147483648&").value, -2147483648.0);
  EXPECT_EQ(scanNumber("2147483648&").error, 13);
  EXPECT_EQ(scanNumber("0000000000000000000000012%").value, 12);
  EXPECT_EQ(scanNumber("1E2%").error, 13);
  EXPECT_EQ(scanNumber("&H-8000%").value, -32768);
  EXPECT_EQ(scanNumber("&H-8001%").error, 13);
  EXPECT_EQ(scanNumber("&H%").error, 13);
  EXPECT_EQ(scanNumber("-%").error, 0);
  EXPECT_EQ(scanNumber("-.%").error, 13);
  EXPECT_EQ(scanNumber("E%").error, 13);
  // scanNumber does not skip a leading CR, so this goes to the decimal scan, which finds no digits
  // and takes & as the suffix.
  EXPECT_EQ(scanNumber("\r&H10").error, 13);
  EXPECT_EQ(scanNumber("&%").error, 13);
  EXPECT_EQ(scanNumber("&HFFFFFFFF&").error, 13);
  EXPECT_EQ(scanNumber("&H8000&").value, 32768);
}

TEST_F(ScanModel, ScanKeepsTheCallersX87Settings) {
  const std::uint16_t before = x87ControlWord();
  // This text has nonzero digits, so it reaches the arithmetic that runs under
  // ExtendedPrecisionScope; a zero would return earlier.
  scanNumber("1.5E-300");
  EXPECT_EQ(x87ControlWord(), before);
}

}  // namespace
}  // namespace koveta::reference
