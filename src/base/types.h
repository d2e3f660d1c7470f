#pragma once

#include <cstdint>
#include <limits>
#include <string>

namespace koveta {

// A 16-bit two's complement value; on file two bytes, low byte first.
using Integer = std::int16_t;

// IEEE 754 binary32 and binary64. These are storage types only: every
// calculation goes through numeric::Extended, never through host arithmetic.
using Single = float;
using Double = double;

// A string of 8-bit characters, 0 to 32767 long, with no character-set conversion.
using Text = std::string;
inline constexpr std::size_t maxTextLength = 32767;

static_assert(std::numeric_limits<Single>::is_iec559 && sizeof(Single) == 4);
static_assert(std::numeric_limits<Double>::is_iec559 && sizeof(Double) == 8);

}  // namespace koveta
