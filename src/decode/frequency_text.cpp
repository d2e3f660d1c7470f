#include "decode/frequency_text.h"

#include <cstdint>

namespace koveta::decode {

namespace {

std::uint64_t magnitude(HalfKilohertz value) {
  return value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
}

// The decimal digits of value, with zeros in front to width.
std::string digitsOf(std::uint64_t value, std::size_t width) {
  const std::string digits = std::to_string(value);
  std::string text(digits.size() < width ? width - digits.size() : 0, '0');
  text.append(digits);
  return text;
}

}  // namespace

std::string kilohertzText(HalfKilohertz value) {
  const std::uint64_t halves = magnitude(value);
  std::string text;
  if (value < 0) text.push_back('-');
  text.append(std::to_string(halves / 2));
  if (halves % 2 != 0) text.append(".5");
  return text;
}

std::string signedKilohertzText(HalfKilohertz value) {
  std::string text;
  if (value > 0) text.push_back('+');
  text.append(kilohertzText(value));
  return text;
}

std::string megahertzText(HalfKilohertz value) {
  // One half kHz is 0.0005 MHz: 2000 halves to the MHz, 5 ten-thousandths each.
  const std::uint64_t halves = magnitude(value);
  std::string text;
  if (value < 0) text.push_back('-');
  text.append(std::to_string(halves / 2000));
  text.push_back('.');
  text.append(digitsOf(halves % 2000 * 5, 4));
  return text;
}

}  // namespace koveta::decode
