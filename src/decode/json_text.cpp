#include "decode/json_text.h"

#include "base/hex.h"

namespace koveta::decode {

std::string jsonString(std::string_view text) {
  constexpr std::string_view digits = lowerHexDigits;
  std::string quoted = "\"";
  for (const char c : text) {
    const auto code = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (code < 0x20) {
      quoted += "\\u00";
      quoted += digits[code >> 4];
      quoted += digits[code & 0x0F];
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

}  // namespace koveta::decode
