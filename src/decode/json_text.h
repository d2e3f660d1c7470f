#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace koveta::decode {

// The length of the well-formed UTF-8 sequence at the start of text (1 to 4
// bytes), or 0 when the first byte begins none: a stray continuation byte,
// an overlong form, a surrogate, a code point above U+10FFFF, a cut sequence.
std::size_t utf8SequenceLength(std::string_view text);
bool isUtf8(std::string_view text);

// A JSON string literal that every parser takes: quotes, backslashes and
// control characters escaped, well-formed UTF-8 as it is, and each byte that
// is not part of well-formed UTF-8 replaced by U+FFFD (so the literal alone
// may lose bytes; see isUtf8).
std::string jsonString(std::string_view text);

}  // namespace koveta::decode
