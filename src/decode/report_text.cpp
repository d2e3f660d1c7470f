/*
 * Builds short strings for messages, one for counted nouns and one for quoted text.
 */
#include "decode/report_text.h"

#include "base/hex.h"

namespace koveta::decode {

std::string plural(std::size_t count, std::string_view word) {
  return std::to_string(count) + " " + std::string(word) + (count == 1 ? "" : "s");
}

std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    // As unsigned, byte 0xE9 is 233 and picks digits 14 and 9; a signed char would be negative.
    const auto code = static_cast<unsigned char>(c);
    if (code < 0x20 || code >= 0x7F) {
      out += "\\x";
      out += upperHexDigits[code >> 4];
      out += upperHexDigits[code & 0x0F];
    } else {
      out += c;
    }
  }
  return out + "\"";
}

}  // namespace koveta::decode
