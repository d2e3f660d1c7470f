/*
 * Writes any bytes as a JSON string literal in valid UTF-8. utf8SequenceLength judges the sequence
 * at the front of a text and returns its length, or 0 if it is malformed or cut short; isUtf8 and
 * jsonString advance by that length, the one giving up at 0, the other putting in a replacement
 * character.
 */
#include "decode/json_text.h"

#include "base/hex.h"

namespace koveta::decode {

std::size_t utf8SequenceLength(std::string_view text) {
  if (text.empty()) return 0;
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned first = byte(0);
  if (first < 0x80) return 1;
  std::size_t length = 0;
  unsigned low = 0x80;   // the least and most second byte, against overlong
  unsigned high = 0xBF;  // forms, surrogates and code points above U+10FFFF
  if (first >= 0xC2 && first <= 0xDF) {
    length = 2;
  } else if (first >= 0xE0 && first <= 0xEF) {
    length = 3;
    if (first == 0xE0) low = 0xA0;
    if (first == 0xED) high = 0x9F;
  } else if (first >= 0xF0 && first <= 0xF4) {
    length = 4;
    if (first == 0xF0) low = 0x90;
    if (first == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // The size is tested before byte(1) is read. E0 80 80, an overlong form, fails because 80 is
  // below A0; ED A0 80, a surrogate, fails because A0 is above 9F.
  if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if ((byte(i) & 0xC0U) != 0x80U) return 0;
  }
  return length;
}

bool isUtf8(std::string_view text) {
  while (!text.empty()) {
    const std::size_t length = utf8SequenceLength(text);
    if (length == 0) return false;
    text.remove_prefix(length);
  }
  return true;
}

std::string jsonString(std::string_view text) {
  constexpr std::string_view digits = lowerHexDigits;
  std::string quoted = "\"";
  while (!text.empty()) {
    const char c = text.front();
    const auto code = static_cast<unsigned char>(c);
    const std::size_t length = utf8SequenceLength(text);
    if (length == 0) {
      quoted += "\xEF\xBF\xBD";  // U+FFFD for the byte
      // Dropping a single byte lets reading resume at the next one: E2 followed by 'A' gives
      // U+FFFD and then A.
      text.remove_prefix(1);
      continue;
    }
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (code < 0x20 || code == 0x7F) {
      quoted += "\\u00";
      quoted += digits[code >> 4U];
      quoted += digits[code & 0x0FU];
    } else {
      quoted.append(text.substr(0, length));
    }
    text.remove_prefix(length);
  }
  return quoted + "\"";
}

}  // namespace koveta::decode
