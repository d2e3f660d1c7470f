#pragma once

#include <string_view>

namespace koveta {

// The sixteen hexadecimal digits, by value: the reports' locations and the
// tools' byte dumps use capitals, JSON escapes small letters.
inline constexpr std::string_view upperHexDigits = "0123456789ABCDEF";
inline constexpr std::string_view lowerHexDigits = "0123456789abcdef";

}  // namespace koveta
