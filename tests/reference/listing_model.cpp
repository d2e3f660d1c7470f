/*
 * Turns numbers into their listing text and lays items out in lines and zones. Singles are first
 * expanded to exact decimal digits, then rounded once to seven, so no binary rounding disturbs the
 * result. Each print call passes its text through one routine that breaks the line if needed,
 * appends, and then applies the separator; the column must stay in step with the bytes for this to
 * work.
 */
#include "listing_model.h"

#include <bit>
#include <stdexcept>

#include "big_natural.h"
#include "test_fault.h"

namespace koveta::reference {

namespace {
constexpr int lineWidth = 80;
constexpr int zoneWidth = 14;
constexpr std::size_t singleDigits = 7;
}  // namespace

std::string formatInteger(std::int16_t value) {
  // Widening first lets -32768 be negated without overflow.
  const std::int32_t wide = value;
  const std::int32_t magnitude = wide < 0 ? -wide : wide;
  return (wide < 0 ? '-' : ' ') + std::to_string(magnitude);
}

DecimalExpansion exactDecimal(float value) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  const unsigned field = (bits >> 23) & 0xFFu;
  if (field == 0xFF) testFault<std::invalid_argument>("not a finite float");
  std::uint32_t significand = bits & 0x7FFFFFu;
  int exponent = -149;  // value = significand × 2^exponent
  if (field != 0) {
    significand |= 0x800000u;
    // 150 is the exponent bias 127 plus 23 fraction bits: 1.0 has field 127 and is 0x800000 ×
    // 2^-23.
    exponent = static_cast<int>(field) - 150;
  }
  if (significand == 0) return {"0", 0};
  BigNatural number(significand);
  int shift = 0;  // the magnitude is number × 10^shift
  if (exponent >= 0) {
    number.shiftLeft(static_cast<unsigned>(exponent));
  } else {
    // Since 2^-k = 5^k × 10^-k, multiplying by 5 keeps the number whole and moves the rest into
    // the decimal shift.
    for (int i = 0; i < -exponent; ++i) number.multiplySmall(5);
    shift = exponent;
  }
  DecimalExpansion expansion;
  expansion.digits = number.decimalDigits();
  // Taken before trailing zeros are removed, as they count as places. For 12.5 there are 22 digits
  // and a shift of -20, so the point is 2.
  expansion.point = static_cast<int>(expansion.digits.size()) + shift;
  while (expansion.digits.size() > 1 && expansion.digits.back() == '0') expansion.digits.pop_back();
  return expansion;
}

std::string formatSingle(float value) {
  const bool negative = std::bit_cast<std::uint32_t>(value) >> 31 != 0 && value != 0.0f;
  const std::string sign = negative ? "-" : " ";
  DecimalExpansion expansion = exactDecimal(value);
  if (expansion.digits == "0") return sign + "0";

  std::string digits = expansion.digits;
  int point = expansion.point;
  if (digits.size() > singleDigits) {
    const bool up = digits[singleDigits] >= '5';
    digits.resize(singleDigits);
    if (up) {
      // A carry runs left through the nines. The float nearest 1E11 is 99999997952: all seven
      // digits carry, leaving "1" with the point moved from 11 to 12.
      std::size_t i = singleDigits;
      while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
      if (i == 0) {
        digits = "1";
        ++point;
      } else {
        ++digits[i - 1];
      }
    }
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int n = static_cast<int>(digits.size());

  // Fixed form needs at most seven places on either side of the point. 1.2E-07 has n = 2 and point
  // = -6, which makes eight decimals, so it takes the exponent form.
  if (point <= 7 && n - point <= 7) {
    if (point >= n) return sign + digits + std::string(static_cast<std::size_t>(point - n), '0');
    if (point > 0) {
      return sign + digits.substr(0, static_cast<std::size_t>(point)) + "." +
             digits.substr(static_cast<std::size_t>(point));
    }
    return sign + "." + std::string(static_cast<std::size_t>(-point), '0') + digits;
  }
  std::string text = sign + digits.substr(0, 1);
  if (n > 1) text += '.' + digits.substr(1);
  const int power = point - 1;
  const int magnitude = power < 0 ? -power : power;
  text += power < 0 ? "E-" : "E+";
  if (magnitude < 10) text += "0";
  return text + std::to_string(magnitude);
}

void ListingModel::printInteger(std::int16_t value, Separator separator) {
  item(formatInteger(value) + " ", separator);
}

void ListingModel::printSingle(float value, Separator separator) {
  item(formatSingle(value) + " ", separator);
}

void ListingModel::printText(const std::string& text, Separator separator) {
  item(text, separator);
}

void ListingModel::item(const std::string& text, Separator separator) {
  const int length = static_cast<int>(text.size());
  const int used = column_ - 1;
  // An item that does not fit starts a new line, but never on an empty line, where a break would
  // gain nothing.
  if ((length >= 256 || used > lineWidth || lineWidth - used < length) && used != 0) lineEnd();
  bytes_ += text;
  column_ += length;
  if (separator == Separator::endOfLine) {
    lineEnd();
  } else if (separator == Separator::nextZone) {
    const int p = column_ - 1;
    const int blanks = zoneWidth - p % zoneWidth;
    // Moves on only if a whole zone remains after the blanks. At p = 55 one blank is added; at p =
    // 56 it would take 14 + 14 places with 24 left, so the line ends.
    if (lineWidth - p >= blanks + zoneWidth) {
      bytes_.append(static_cast<std::size_t>(blanks), ' ');
      column_ += blanks;
    } else if (p > 0) {
      lineEnd();
    }
  }
}

void ListingModel::lineEnd() {
  bytes_ += "\r\n";
  column_ = 1;
}

}  // namespace koveta::reference
