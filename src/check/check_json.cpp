/*
 * Builds the JSON text of a finding by hand, with one escaping rule that copes with bytes of any
 * encoding. findingJson joins its keys in a fixed order and passes the finding's strings through
 * jsonString, which asks sequenceLength whether bytes beyond ASCII can stand as they are. The
 * severity goes in unescaped, since severityName returns fixed plain words.
 */
#include "check/check_json.h"

#include <cstdint>

namespace koveta::check {

namespace {

constexpr std::string_view hexDigits = "0123456789abcdef";

void escapeByte(std::string& out, unsigned char code) {
  out += "\\u00";
  out += hexDigits[code >> 4];
  out += hexDigits[code & 0x0F];
}

// The length of the well-formed UTF-8 sequence at the start, or 0.
std::size_t sequenceLength(std::string_view bytes) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  // Reads the first byte unchecked, so the caller must pass at least one byte.
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  // Bounds of the second byte. They narrow after E0 and F0 to refuse overlong forms such as E0 80
  // 80, and after F4 to stay within U+10FFFF.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (bytes.size() < length) return 0;
  if (byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  }
  return length;
}

std::string optionalString(const std::optional<std::string>& text) {
  // A missing text becomes a bare null and stays distinct from an empty one, which becomes a
  // quoted empty string.
  return text ? jsonString(*text) : "null";
}

}  // namespace

std::string jsonString(std::string_view bytes) {
  std::string out = "\"";
  for (std::size_t i = 0; i < bytes.size();) {
    const auto code = static_cast<unsigned char>(bytes[i]);
    const bool control = code < 0x20 || code == 0x7F;
    const std::size_t length = control ? 0 : (code < 0x80 ? 1 : sequenceLength(bytes.substr(i)));
    // Must come before the length test: a quote or backslash is ASCII of length 1 and would
    // otherwise be copied bare.
    if (code == '"' || code == '\\') {
      out += '\\';
      out += static_cast<char>(code);
      ++i;
    } else if (length > 0) {
      out += bytes.substr(i, length);
      i += length;
    } else {
      escapeByte(out, code);
      ++i;
    }
  }
  return out + "\"";
}

std::string findingJson(const Finding& finding, const std::string& listName) {
  const bool inList = finding.file == listName && finding.line > 0;
  std::string out = "{\"file\": " + jsonString(finding.file);
  out += ", \"line\": " + std::to_string(finding.line);
  out += ", \"column\": " + std::to_string(finding.column);
  out += ", \"severity\": \"" + std::string(severityName(finding.severity)) + "\"";
  out += ", \"kind\": " + jsonString(finding.kind);
  out += ", \"message\": " + jsonString(finding.message);
  out += ", \"channel\": " + (inList ? std::to_string(finding.line) : std::string("null"));
  out += ", \"side\": " + (finding.side.empty() ? std::string("null") : jsonString(finding.side));
  out += ", \"text\": " + optionalString(finding.text);
  out += ", \"valueKhz\": " + optionalString(finding.valueKhz);
  out += ", \"tunedKhz\": " + optionalString(finding.tunedKhz);
  return out + "}";
}

}  // namespace koveta::check
