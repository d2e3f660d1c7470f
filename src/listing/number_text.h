#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/types.h"

namespace koveta::listing {

// The text of one number item, held in place: no number text of the listing
// is longer than 14 characters, its trailing blank included. A text starts
// at a chosen place, so that digits can be put in front of it, right to left.
class NumberText {
 public:
  static constexpr std::size_t capacity = 16;

  explicit NumberText(std::size_t start = 0) : begin_(start), end_(start) {}

  void prepend(char c) { chars_[--begin_] = c; }
  void append(char c) { chars_[end_++] = c; }
  void append(std::string_view text) {
    for (const char c : text) append(c);
  }
  std::string_view view() const { return {chars_.data() + begin_, end_ - begin_}; }

 private:
  std::array<char, capacity> chars_;
  std::size_t begin_;
  std::size_t end_;
};

// The sign position ("-" or a blank) and the decimal digits.
NumberText integerText(std::int32_t value);
std::string formatInteger(std::int32_t value);

// The sign position and the value rounded to 7 significant digits, in fixed
// or exponent form. The value must be finite.
NumberText singleText(Single value);
std::string formatSingle(Single value);

}  // namespace koveta::listing
