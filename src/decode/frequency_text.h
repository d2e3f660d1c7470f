#pragma once

#include <string>

#include "decode/image_layout.h"

// Exact text forms of half-kHz values: every digit, no rounding.
namespace koveta::decode {

// kHz: "145500", "145512.5", "-0.5".
std::string kilohertzText(HalfKilohertz value);
// kHz with a sign for nonzero values: "+600", "-7600.5", "0".
std::string signedKilohertzText(HalfKilohertz value);
// MHz with four decimals, the last needed for a half kHz: "145.5000",
// "145.5125", "-0.0005".
std::string megahertzText(HalfKilohertz value);

}  // namespace koveta::decode
