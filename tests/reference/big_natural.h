#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace koveta::reference {

// A non-negative integer of any size: just enough exact arithmetic for the
// powers of ten and the decimal expansion of a binary value.
class BigNatural {
 public:
  BigNatural() = default;
  explicit BigNatural(std::uint64_t value);

  static BigNatural powerOf(std::uint32_t base, unsigned exponent);

  bool isZero() const { return limbs_.empty(); }
  unsigned bitLength() const;
  bool bit(unsigned index) const;
  // Any bit set below index?
  bool anyBitBelow(unsigned index) const;

  void multiplySmall(std::uint32_t factor);
  void addSmall(std::uint32_t addend);
  void shiftLeft(unsigned bits);
  // Divides in place and gives the remainder.
  std::uint32_t divideSmall(std::uint32_t divisor);
  void subtract(const BigNatural& other);  // other must not exceed *this

  friend int compare(const BigNatural& a, const BigNatural& b);

  // Decimal digits, most significant first; "0" for zero.
  std::string decimalDigits() const;

 private:
  void trim();
  std::vector<std::uint32_t> limbs_;  // least significant first, no zero on top
};

}  // namespace koveta::reference
