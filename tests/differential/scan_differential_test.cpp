// The product's number scanner against the reference model, field by field:
// the same Double bit for bit, or the same error.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>

#include "case_generator.h"
#include "differential_settings.h"
#include "hardware_extended.h"
#include "product_bridge.h"
#include "scan_model.h"

namespace koveta::differential {
namespace {

// The error number goes through int because a std::uint8_t would be streamed as a character. For a
// value, 17 significant digits are enough to tell two different Doubles apart, and the raw bits
// can be compared directly.
std::string describeScan(std::uint8_t error, std::uint64_t bits) {
  std::ostringstream text;
  if (error != 0) {
    text << "error " << static_cast<int>(error);
  } else {
    char value[64];
    std::snprintf(value, sizeof value, "%.17g", std::bit_cast<double>(bits));
    text << value << " (0x" << std::hex << bits << ")";
  }
  return text.str();
}

// Compares one text; gives a description of the divergence, or empty.
std::string compareScan(const std::string& text) {
  const reference::ScanResult expected = reference::scanNumber(text);
  // A result the model leaves free ends the comparison before the product is called, so such a
  // text cannot count as a divergence.
  if (expected.resultIsFree) return {};
  const ProductScan got = productScan(text);
  const std::uint64_t expectedBits = std::bit_cast<std::uint64_t>(expected.value);
  // Two equal nonzero errors agree whatever the value bits hold. Without an error the bits decide
  // instead of ==, so -0 against 0 is a divergence, while two NaNs with the same bits are not.
  if (got.error == expected.error && (expected.error != 0 || got.bits == expectedBits)) return {};
  return "scanNumber(" + escaped(text) + "): expected " +
         describeScan(expected.error, expectedBits) + ", got " + describeScan(got.error, got.bits);
}

class ScanDifferential : public ::testing::Test {
 protected:
  // A skip in SetUp keeps the test body from running, so the model is not asked to scan without
  // the 80-bit format.
  void SetUp() override {
    if (!reference::hardwareExtendedAvailable()) GTEST_SKIP() << "no x87 80-bit format";
  }
};

TEST_F(ScanDifferential, GeneratedFieldsScanAlike) {
  const Settings& settings = Settings::get();
  CaseGenerator generator(settings.seedFor("scan"));
  Divergences divergences("scanNumber");
  const std::uint64_t cases = settings.fields;
  std::map<std::string, std::uint64_t> kinds;  // what the cases covered
  for (std::uint64_t i = 0; i < cases; ++i) {
    const std::string text = generator.field();
    const std::string divergence = compareScan(text);
    if (!divergence.empty()) divergences.add("case " + std::to_string(i) + ": " + divergence);
    // The model scans the text a second time because compareScan returns only a description. This
    // result serves the coverage counts alone.
    const reference::ScanResult expected = reference::scanNumber(text);
    const double magnitude = std::fabs(expected.value);
    // The first test that holds names the kind, so the order matters: free results and the two
    // errors come before the value is looked at, and zero comes before subnormal because 0 is also
    // below the smallest normal Double. For example 1e-310 counts as "subnormal", 1e39 as "beyond
    // Single" and 1.5 as "other".
    ++kinds[expected.resultIsFree                 ? "free"
            : expected.error == 6                 ? "overflow"
            : expected.error == 13                ? "type mismatch"
            : expected.value == 0                 ? "zero"
            : magnitude < 2.2250738585072014e-308 ? "subnormal"
            : magnitude > 3.4028234663852886e38   ? "beyond Single"
                                                  : "other"];
  }
  std::printf("scanned %llu fields (%s):", static_cast<unsigned long long>(cases),
              settings.describe().c_str());
  // The map gives the kinds in alphabetical order. A kind that no case reached is absent from the
  // line rather than shown with 0.
  for (const auto& [kind, count] : kinds)
    std::printf(" %s %llu,", kind.c_str(), static_cast<unsigned long long>(count));
  std::printf("\n");
  EXPECT_EQ(divergences.count(), 0u) << divergences.report(cases);
}

// Every text of up to three characters from an alphabet of the characters
// the syntax gives a meaning to.
TEST_F(ScanDifferential, AllShortTextsScanAlike) {
  Divergences divergences("scanNumber, short texts");
  const std::vector<std::string> texts = shortTexts();
  const std::uint64_t cases = texts.size();
  for (const std::string& text : texts) {
    const std::string divergence = compareScan(text);
    if (!divergence.empty()) divergences.add(divergence);
  }
  EXPECT_EQ(divergences.count(), 0u) << divergences.report(cases);
}

}  // namespace
}  // namespace koveta::differential
