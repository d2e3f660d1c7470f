#pragma once

#include "numeric/extended.h"

namespace koveta::numeric {

// 10^k rounded to nearest, ties to even, at a 64-bit significand, for the
// powers the decimal scanner multiplies by: k = ±1 to ±7, ±8, ±16 to ±56 in
// steps of 8, and ±64, ±128 to ±320 in steps of 64. A negative k gives the
// correctly rounded 10^k itself, not the reciprocal of the rounded 10^−k.
// Any other k throws std::out_of_range.
Extended tenToThe(int k);

}  // namespace koveta::numeric
