#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/run_error.h"
#include "base/types.h"

namespace koveta::channel_list {

// The value of the number the text begins with; 0 when it begins with none.
// Raises 13 "Type mismatch" for a bad "%" or "&" suffix and 6 "Overflow" for
// a decimal number beyond the range of a Double.
Double scanNumber(std::string_view text, CallSite site);

// The scan in two stages: the syntax of the number as written, then its
// value. scanNumber(text) is numberValue(parseNumber(text)); a text of plain
// decimal digits whose value is exactly a Double takes a shortcut to the
// same result.

enum class NumberKind : std::uint8_t { decimal, hexadecimal, octal };

// No more than this many characters are read from where the number begins
// (behind the skipped leading blanks and any "&" prefix).
inline constexpr std::size_t maxNumberLength = 255;

// What the syntax stage found. Decimal numbers ignore blanks, tabs, LF and CR
// between their parts; the digits are gathered without them.
struct NumberSyntax {
  NumberKind kind = NumberKind::decimal;
  bool hasSign = false;   // a "+" or "-" at the start (behind the prefix for &H, &O)
  bool negative = false;  // the sign is "-"
  // Mantissa digits (hexadecimal or octal digits as written), point left out.
  std::string digits;
  bool hasPoint = false;
  std::size_t digitsBeforePoint = 0;  // all digits when there is no point
  bool hasExponentLetter = false;     // "E" or "D", taken even without digits
  bool exponentNegative = false;
  std::int32_t exponentMagnitude = 0;  // exponent digits as a number, stops at 32767
  // Index in the text of the character examined as the suffix, or where the
  // scan stopped when none was examined (the end of the text or of the
  // 255-character window).
  std::size_t stop = 0;
  // The suffix character; empty at the end of the text or window, and for a
  // decimal number that is only a sign, which examines no suffix.
  std::optional<char> suffix;
};

// The syntax stage; never fails.
NumberSyntax parseNumber(std::string_view text);

// The value stage: suffix check (13), then the value, which for a decimal
// number may overflow (6).
Double numberValue(const NumberSyntax& syntax, CallSite site);

}  // namespace koveta::channel_list
