#pragma once

#include <cstdint>
#include <string>

namespace koveta::listing::testing {

// The decimal digits of a Single's magnitude as the C library prints them
// with enough digits to be exact: value = d1.d2d3… × 10^exponent.
struct ExactDigits {
  std::string digits;  // all significant digits, trailing zeros removed; "" for zero
  int exponent = 0;
};

// Exact expansion of the magnitude of the Single with these bits (finite).
// Aborts when the printed text shows any sign of rounding.
ExactDigits exactDigits(std::uint32_t bits);

// The listing's text form of the Single with these bits, built from
// exactDigits with the rounding and layout rules written out independently.
std::string referenceSingleText(std::uint32_t bits);

}  // namespace koveta::listing::testing
