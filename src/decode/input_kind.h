#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace koveta::decode {

// What a file given as an image holds. No image is text: every record ends
// in the control bytes 0C 03 00.
enum class InputKind : std::uint8_t {
  binary,           // anything that is not text: read as an image
  intelHex,         // text whose lines begin with ':' and hold hexadecimal digits
  motorolaSRecord,  // text whose lines begin with S0 to S9 and hold hexadecimal digits
  text,             // other printable text (a channel list, say)
};

// Text is printable ASCII, tab, CR and LF alone, and not empty. Intel HEX
// and S-records are told by their first line.
InputKind inputKindOf(std::span<const std::uint8_t> bytes);

// "Intel HEX", "Motorola S-record", "text"; empty for binary.
std::string_view inputKindName(InputKind kind);

}  // namespace koveta::decode
