#pragma once

#include <cstdint>
#include <string>

#include "numeric/types.h"

namespace koveta::listing {

// The sign position ("-" or a blank) and the decimal digits.
std::string formatInteger(std::int32_t value);

// The sign position and the value rounded to 7 significant digits, in fixed
// or exponent form. The value must be finite.
std::string formatSingle(Single value);

}  // namespace koveta::listing
