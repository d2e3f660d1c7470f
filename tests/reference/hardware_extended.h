#pragma once

#include <cstdint>

namespace koveta::reference {

// The model computes with the x87 80-bit format through long double. It is
// available only where long double is that format: x86 with a 64-bit
// significand.
bool hardwareExtendedAvailable();

// While alive, the x87 unit rounds to nearest with a 64-bit significand (the
// settings before are restored afterwards). Every model function that does
// arithmetic holds one, so the caller's settings never matter.
class ExtendedPrecisionScope {
 public:
  ExtendedPrecisionScope();
  ~ExtendedPrecisionScope();
  ExtendedPrecisionScope(const ExtendedPrecisionScope&) = delete;
  ExtendedPrecisionScope& operator=(const ExtendedPrecisionScope&) = delete;

 private:
  [[maybe_unused]] std::uint16_t saved_ = 0;  // x87 only
};

// The x87 control word now in force (0 where there is none).
std::uint16_t x87ControlWord();

}  // namespace koveta::reference
