// Exact text forms of half-kHz values.
#include "decode/frequency_text.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace koveta::decode {
namespace {

struct TextCase {
  // Counted in half kilohertz, so 145500 kHz is 291000 and an odd value ends in .5 kHz.
  HalfKilohertz value;
  const char* kilohertz;
  const char* signedKilohertz;
  const char* megahertz;
};

TEST(FrequencyText, ShowsEveryDigit) {
  // One unit is 0.0005 MHz, so four decimals are exact. Zero takes no plus sign, and −1 keeps its
  // minus although its whole part is 0. INT64_MIN has no positive counterpart in 64 bits, so a
  // conversion that simply negated the value would overflow on it.
  const TextCase cases[] = {
      {HalfKilohertz{2} * 145500, "145500", "+145500", "145.5000"},
      {HalfKilohertz{2} * 145512 + 1, "145512.5", "+145512.5", "145.5125"},
      {HalfKilohertz{2} * 145506, "145506", "+145506", "145.5060"},
      {0, "0", "0", "0.0000"},
      {1, "0.5", "+0.5", "0.0005"},
      {-1, "-0.5", "-0.5", "-0.0005"},
      {-HalfKilohertz{2} * 7600, "-7600", "-7600", "-7.6000"},
      {-HalfKilohertz{2} * 800 - 1, "-800.5", "-800.5", "-0.8005"},
      {HalfKilohertz{2} * 99999999, "99999999", "+99999999", "99999.9990"},
      {INT64_MIN, "-4611686018427387904", "-4611686018427387904", "-4611686018427387.9040"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.kilohertz);
    EXPECT_EQ(kilohertzText(c.value), c.kilohertz);
    EXPECT_EQ(signedKilohertzText(c.value), c.signedKilohertz);
    EXPECT_EQ(megahertzText(c.value), c.megahertz);
  }
}

}  // namespace
}  // namespace koveta::decode
