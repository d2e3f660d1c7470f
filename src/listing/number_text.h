#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/types.h"

namespace koveta::listing {

// The text of one number item, held in place: no number text of the listing
// is longer than 14 characters, its trailing blank included. A text starts
// at a chosen place, so that digits can be put in front of it, right to left.
// Room is kept on either side for what the console writer puts around an
// item (a line end before it; a zone's blanks or a line end after it), so
// the whole output of a print call is put together where the text stands.
class NumberText {
 public:
  static constexpr std::size_t capacity = 16;
  static constexpr std::size_t roomBefore = 2;
  static constexpr std::size_t roomAfter = 16;

  explicit NumberText(std::size_t start = 0) : begin_(roomBefore + start), end_(begin_) {}

  void append(char c) { chars_[end_++] = c; }
  void append(std::string_view text) {
    for (const char c : text) append(c);
  }
  std::string_view view() const { return {chars_.data() + begin_, end_ - begin_}; }
  char* begin() { return chars_.data() + begin_; }
  // Makes the text start at first, a place before its start where
  // characters were put in directly.
  void extendBackTo(const char* first) { begin_ = static_cast<std::size_t>(first - chars_.data()); }
  char* end() { return chars_.data() + end_; }

 private:
  std::array<char, roomBefore + capacity + roomAfter> chars_;
  std::size_t begin_;
  std::size_t end_;
};

// The sign position ("-" or a blank) and the decimal digits.
NumberText integerText(std::int32_t value);
// The same characters put in right to left before end (at most 11 of
// them); gives the first.
char* putIntegerText(char* end, std::int32_t value);
std::string formatInteger(std::int32_t value);

// The sign position and the value rounded to 7 significant digits, in fixed
// or exponent form. The value must be finite.
NumberText singleText(Single value);
// The whole number of a Single that is whole and below 10^7 in magnitude,
// whose text is that of the Integer (the small-whole-number shortcut);
// none for any other value.
std::optional<std::int32_t> smallWholeSingle(Single value);
std::string formatSingle(Single value);

}  // namespace koveta::listing
