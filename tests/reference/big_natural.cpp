/*
 * Does schoolbook arithmetic on 32-bit limbs, working in 64 bits wherever a product, sum or
 * remainder can outgrow one limb. Zero is the empty vector and any other value has a nonzero top
 * limb; isZero, bitLength and compare rely on this. Operations that can leave zero limbs on top
 * therefore end in trim. powerOf builds on multiplySmall, and decimalDigits on divideSmall.
 */
#include "big_natural.h"

#include <algorithm>

namespace koveta::reference {

BigNatural::BigNatural(std::uint64_t value) {
  while (value != 0) {
    limbs_.push_back(static_cast<std::uint32_t>(value));
    value >>= 32;
  }
}

BigNatural BigNatural::powerOf(std::uint32_t base, unsigned exponent) {
  BigNatural result(1);
  for (unsigned i = 0; i < exponent; ++i) result.multiplySmall(base);
  return result;
}

unsigned BigNatural::bitLength() const {
  if (limbs_.empty()) return 0;
  // The nonzero top limb ends the search: limbs {0, 5} bring top down to 3, giving 32 + 3 = 35
  // bits.
  unsigned top = 32;
  while (((limbs_.back() >> (top - 1)) & 1u) == 0) --top;
  return static_cast<unsigned>((limbs_.size() - 1) * 32) + top;
}

bool BigNatural::bit(unsigned index) const {
  const std::size_t limb = index / 32;
  if (limb >= limbs_.size()) return false;
  return ((limbs_[limb] >> (index % 32)) & 1u) != 0;
}

bool BigNatural::anyBitBelow(unsigned index) const {
  for (unsigned i = 0; i < index; ++i) {
    if (bit(i)) return true;
  }
  return false;
}

void BigNatural::multiplySmall(std::uint32_t factor) {
  std::uint64_t carry = 0;
  for (auto& limb : limbs_) {
    // Cannot overflow: (2^32 - 1)^2 + (2^32 - 1) is still below 2^64.
    const std::uint64_t product = static_cast<std::uint64_t>(limb) * factor + carry;
    limb = static_cast<std::uint32_t>(product);
    carry = product >> 32;
  }
  if (carry != 0) limbs_.push_back(static_cast<std::uint32_t>(carry));
  // A factor of 0 clears every limb, so they must be dropped to give the empty zero.
  trim();
}

void BigNatural::addSmall(std::uint32_t addend) {
  std::uint64_t carry = addend;
  for (auto& limb : limbs_) {
    if (carry == 0) break;
    const std::uint64_t sum = static_cast<std::uint64_t>(limb) + carry;
    limb = static_cast<std::uint32_t>(sum);
    carry = sum >> 32;
  }
  if (carry != 0) limbs_.push_back(static_cast<std::uint32_t>(carry));
}

void BigNatural::shiftLeft(unsigned bits) {
  if (limbs_.empty()) return;
  const unsigned whole = bits / 32;
  const unsigned part = bits % 32;
  // With part 0 the carry shift would be by 32, which is undefined for a 32-bit limb.
  if (part != 0) {
    std::uint32_t carry = 0;
    for (auto& limb : limbs_) {
      const std::uint32_t next = limb >> (32 - part);
      limb = (limb << part) | carry;
      carry = next;
    }
    if (carry != 0) limbs_.push_back(carry);
  }
  limbs_.insert(limbs_.begin(), whole, 0u);
}

std::uint32_t BigNatural::divideSmall(std::uint32_t divisor) {
  std::uint64_t remainder = 0;
  for (std::size_t i = limbs_.size(); i-- > 0;) {
    const std::uint64_t current = (remainder << 32) | limbs_[i];
    // The divisor must not be 0. The remainder carried down is below it, so each quotient fits one
    // limb.
    limbs_[i] = static_cast<std::uint32_t>(current / divisor);
    remainder = current % divisor;
  }
  trim();
  return static_cast<std::uint32_t>(remainder);
}

void BigNatural::subtract(const BigNatural& other) {
  std::int64_t borrow = 0;
  for (std::size_t i = 0; i < limbs_.size(); ++i) {
    std::int64_t difference = static_cast<std::int64_t>(limbs_[i]) - borrow -
                              (i < other.limbs_.size() ? other.limbs_[i] : 0);
    borrow = difference < 0 ? 1 : 0;
    // Borrows 2^32 from the next limb: {0, 1} minus {1} gives {4294967295, 0}, which trim
    // shortens.
    if (difference < 0) difference += std::int64_t{1} << 32;
    limbs_[i] = static_cast<std::uint32_t>(difference);
  }
  trim();
}

int compare(const BigNatural& a, const BigNatural& b) {
  // Sizes decide only because neither number has zero limbs on top.
  if (a.limbs_.size() != b.limbs_.size()) return a.limbs_.size() < b.limbs_.size() ? -1 : 1;
  for (std::size_t i = a.limbs_.size(); i-- > 0;) {
    if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
  }
  return 0;
}

std::string BigNatural::decimalDigits() const {
  if (limbs_.empty()) return "0";
  // Division consumes its number, so a copy is used; 120 yields "021" before the reversal.
  BigNatural rest = *this;
  std::string digits;
  while (!rest.isZero()) digits.push_back(static_cast<char>('0' + rest.divideSmall(10)));
  std::reverse(digits.begin(), digits.end());
  return digits;
}

void BigNatural::trim() {
  while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
}

}  // namespace koveta::reference
