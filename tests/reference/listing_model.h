#pragma once

#include <cstdint>
#include <string>

namespace koveta::reference {

// The text forms of numbers, without the blank that follows a number item.
std::string formatInteger(std::int16_t value);
std::string formatSingle(float value);

// The exact decimal expansion of a finite float's magnitude: its digits
// (no leading zero; "0" for zero) and the place of the decimal point, so
// that the magnitude is 0.digits × 10^point.
struct DecimalExpansion {
  std::string digits;
  int point = 0;
};
DecimalExpansion exactDecimal(float value);

enum class Separator { adjacent, nextZone, endOfLine };

// The console writer on redirected standard output: 80 columns, zones of 14.
class ListingModel {
 public:
  void printInteger(std::int16_t value, Separator separator);
  void printSingle(float value, Separator separator);
  void printText(const std::string& text, Separator separator);

  const std::string& bytes() const { return bytes_; }
  int column() const { return column_; }

 private:
  void item(const std::string& text, Separator separator);
  void lineEnd();

  std::string bytes_;
  int column_ = 1;
};

}  // namespace koveta::reference
