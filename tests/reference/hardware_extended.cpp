/*
 * Switches the x87 unit to 64-bit precision and rounding to nearest for the life of a scope
 * object. The constructor saves the control word in force and the destructor loads it back, so
 * nested scopes must end in reverse order. On builds without the 80-bit format the queries give 0
 * and false.
 */
#include "hardware_extended.h"

#include <cfloat>
#include <stdexcept>

#include "test_fault.h"

namespace koveta::reference {

#if (defined(__x86_64__) || defined(__i386__)) && LDBL_MANT_DIG == 64
#define KOVETA_REFERENCE_X87 1
#endif

#ifdef KOVETA_REFERENCE_X87
namespace {
// Precision control 11 (64 bits), rounding control 00 (to nearest).
constexpr std::uint16_t precisionMask = 0x0300;
constexpr std::uint16_t roundingMask = 0x0C00;
constexpr std::uint16_t extendedPrecision = 0x0300;
}  // namespace
#endif

std::uint16_t x87ControlWord() {
#ifdef KOVETA_REFERENCE_X87
  std::uint16_t word = 0;
  __asm__ volatile("fnstcw %0" : "=m"(word));
  return word;
#else
  return 0;
#endif
}

bool hardwareExtendedAvailable() {
#ifdef KOVETA_REFERENCE_X87
  return true;
#else
  return false;
#endif
}

ExtendedPrecisionScope::ExtendedPrecisionScope() {
#ifdef KOVETA_REFERENCE_X87
  saved_ = x87ControlWord();
  // Only the precision and rounding fields change, the other bits stay: 0x027F becomes 0x037F.
  std::uint16_t wanted =
      static_cast<std::uint16_t>((saved_ & ~(precisionMask | roundingMask)) | extendedPrecision);
  __asm__ volatile("fldcw %0" : : "m"(wanted));
  if ((x87ControlWord() & (precisionMask | roundingMask)) != extendedPrecision) {
    testFault<std::runtime_error>("x87 precision control cannot be set to 64 bits");
  }
#else
  testFault<std::runtime_error>("no x87 80-bit format on this machine");
#endif
}

ExtendedPrecisionScope::~ExtendedPrecisionScope() {
#ifdef KOVETA_REFERENCE_X87
  __asm__ volatile("fldcw %0" : : "m"(saved_));
#endif
}

}  // namespace koveta::reference
