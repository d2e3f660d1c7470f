/*
 * Checks the number texts against listed values, the exact decimal expansion against the C
 * library, and the line and zone layout at the widths where its decisions flip. The layout tests
 * each use a fresh model, because the column carries over from one item to the next.
 */
#include "listing_model.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

namespace koveta::reference {
namespace {

TEST(ListingModel, FormatsTheListedSingles) {
  // The cases sit around the switch between fixed and exponent form and around the rounding to
  // seven digits. The literal 9999999.5f is already 10000000 as a float, whose spacing there is 1,
  // so it tests the form and not a decimal carry.
  const std::pair<float, const char*> cases[] = {
      {0.0f, " 0"},
      {-0.0f, " 0"},
      {8.0f, " 8"},
      {154.0f, " 154"},
      {-27.0f, "-27"},
      {9999999.0f, " 9999999"},
      {1234567.5f, " 1234568"},
      {10000000.0f, " 1E+07"},
      {12500000.0f, " 1.25E+07"},
      {12.5f, " 12.5"},
      {0.5f, " .5"},
      {0.0000001f, " .0000001"},
      {0.00000012f, " 1.2E-07"},
      {0.01234567f, " 1.234567E-02"},
      {-0.000123f, "-.000123"},
      {123456789.0f, " 1.234568E+08"},
      {16777216.0f, " 1.677722E+07"},
      {3.4028235e38f, " 3.402823E+38"},
      {1.0e-45f, " 1.401298E-45"},
      {2147500032.0f, " 2.1475E+09"},
      {-1.0f, "-1"},
      {9999999.5f, " 1E+07"},
  };
  for (const auto& [value, text] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(formatSingle(value), text);
  }
}

TEST(ListingModel, FormatsIntegersWithASignPosition) {
  EXPECT_EQ(formatInteger(0), " 0");
  EXPECT_EQ(formatInteger(-11), "-11");
  EXPECT_EQ(formatInteger(-32768), "-32768");
  EXPECT_EQ(formatInteger(32767), " 32767");
}

#ifdef __GLIBC__
// The C library prints the exact expansion when asked for enough digits.
TEST(ListingModel, ExactExpansionAgreesWithTheCLibrary) {
  // The fixed seed makes each run try the same bit patterns.
  std::mt19937 random(20240611);
  for (int i = 0; i < 200000; ++i) {
    auto pattern = static_cast<std::uint32_t>(random());
    if (((pattern >> 23) & 0xFF) == 0xFF) continue;
    // The sign is cleared because exactDecimal gives the magnitude only.
    pattern &= 0x7FFFFFFFu;
    const float value = std::bit_cast<float>(pattern);
    char printed[256];
    // A float has at most 112 significant digits, so 161 digits show it exactly, and the
    // conversion to double loses nothing.
    std::snprintf(printed, sizeof printed, "%.160e", static_cast<double>(value));
    std::string digits;
    const char* p = printed;
    for (; *p != 'e'; ++p) {
      if (*p != '.') digits.push_back(*p);
    }
    const int power = std::atoi(p + 1);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    const DecimalExpansion expansion = exactDecimal(value);
    ASSERT_EQ(expansion.digits, digits) << printed;
    // The library writes d.ddd and the expansion means 0.dddd, hence the added 1. Zero is left out
    // because its point is 0 by convention.
    if (value != 0.0f) {
      ASSERT_EQ(expansion.point, power + 1) << printed;
    }
  }
}
#endif

TEST(ListingModel, FitCheckAndZonesFollowTheLineWidth) {
  ListingModel fit;
  fit.printText(std::string(76, 'x'), Separator::adjacent);
  // " 154 " takes five places and only four are left; the trailing blank counts in the fit check.
  fit.printSingle(154.0f, Separator::adjacent);
  EXPECT_EQ(fit.bytes(), std::string(76, 'x') + "\r\n 154 ");

  ListingModel stays;
  stays.printText(std::string(76, 'x'), Separator::adjacent);
  // " 56 " fills the line to exactly 80, which still fits and leaves the column at 81 without a
  // line end.
  stays.printInteger(56, Separator::adjacent);
  EXPECT_EQ(stays.bytes(), std::string(76, 'x') + " 56 ");
  EXPECT_EQ(stays.column(), 81);

  ListingModel oneBlank;
  oneBlank.printText(std::string(55, 'x'), Separator::nextZone);
  EXPECT_EQ(oneBlank.bytes(), std::string(55, 'x') + " ");

  ListingModel ends;
  ends.printText(std::string(56, 'x'), Separator::nextZone);
  EXPECT_EQ(ends.bytes(), std::string(56, 'x') + "\r\n");

  ListingModel wide;
  wide.printInteger(0, Separator::nextZone);
  // This item is 14 characters long and ends on a zone border, so a full zone of blanks follows.
  wide.printSingle(123456789.0f, Separator::nextZone);
  wide.printInteger(60, Separator::endOfLine);
  EXPECT_EQ(wide.bytes(),
            " 0 " + std::string(11, ' ') + " 1.234568E+08 " + std::string(14, ' ') + " 60 \r\n");

  ListingModel empty;
  empty.printText("", Separator::endOfLine);
  EXPECT_EQ(empty.bytes(), "\r\n");
}

TEST(ListingModel, CountsLineOfTheWorkedExample) {
  ListingModel listing;
  listing.printInteger(56, Separator::nextZone);
  listing.printSingle(154.0f, Separator::nextZone);
  listing.printInteger(60, Separator::endOfLine);
  EXPECT_EQ(listing.bytes(), " 56            154           60 \r\n");
}

}  // namespace
}  // namespace koveta::reference
