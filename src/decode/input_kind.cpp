/*
 * Tells binary images from text by content alone. inputKindOf first requires every byte to be
 * text, then looks for an Intel HEX or S-record start, with hexToLineEnd checking the remainder of
 * the first line.
 */
#include "decode/input_kind.h"

#include <algorithm>

namespace koveta::decode {

namespace {

bool isText(std::uint8_t byte) {
  return (byte >= 0x20 && byte < 0x7F) || byte == '\t' || byte == '\r' || byte == '\n';
}

bool isHexDigit(std::uint8_t byte) {
  return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'F') ||
         (byte >= 'a' && byte <= 'f');
}

// The first line, without its line end, holds from `from` on only
// hexadecimal digits, at least two.
bool hexToLineEnd(std::span<const std::uint8_t> bytes, std::size_t from) {
  const auto end = std::find_if(bytes.begin(), bytes.end(),
                                [](std::uint8_t byte) { return byte == '\r' || byte == '\n'; });
  const auto line = static_cast<std::size_t>(end - bytes.begin());
  // For ':' from is 1, so the line must be at least 3 long: ":1" fails, ":10" passes. The length
  // test also keeps the start of the range from lying behind its end.
  return line >= from + 2 &&
         std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>(from), end, isHexDigit);
}

}  // namespace

InputKind inputKindOf(std::span<const std::uint8_t> bytes) {
  // Empty input is tested apart because all_of holds for no bytes; it also makes bytes[0] below
  // valid.
  if (bytes.empty() || !std::all_of(bytes.begin(), bytes.end(), isText)) return InputKind::binary;
  if (bytes[0] == ':' && hexToLineEnd(bytes, 1)) return InputKind::intelHex;
  if (bytes.size() >= 2 && bytes[0] == 'S' && bytes[1] >= '0' && bytes[1] <= '9' &&
      hexToLineEnd(bytes, 2)) {
    return InputKind::motorolaSRecord;
  }
  return InputKind::text;
}

std::string_view inputKindName(InputKind kind) {
  switch (kind) {
    case InputKind::intelHex:
      return "Intel HEX";
    case InputKind::motorolaSRecord:
      return "Motorola S-record";
    case InputKind::text:
      return "text";
    case InputKind::binary:
      break;
  }
  return {};
}

}  // namespace koveta::decode
