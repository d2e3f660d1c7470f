#pragma once

#include <cstdint>
#include <string_view>

namespace koveta::reference {

// What the scan of a text gives: a Double or a run-time error number.
struct ScanResult {
  double value = 0;
  std::uint8_t error = 0;     // 0, 6 (Overflow) or 13 (Type mismatch)
  bool resultIsFree = false;  // hex/octal digits beyond 32 bits: any result is right
};

ScanResult scanNumber(std::string_view text);

// 10^k rounded to a 64-bit significand, to nearest; k from -400 to 400.
// Computed exactly with big integers, not with floating-point arithmetic.
long double roundedPowerOfTen(int k);

}  // namespace koveta::reference
